#include "CorvaneTestSupport/RunRoot.h"

#include "CorvaneTestSupport/ProcessTable.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace CorvaneTestSupport {
namespace {

void Set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

// What the caller may set for the suite itself; no program under test reads them.
const char* const SuiteSwitches[] = {"CORVANE_KEEP_TEST_FOLDERS"};
// What a test hands to a test program it runs itself (this program again as `nobody`, given the sockets of the
// service the test started): only test code reads these.
constexpr char HandOverPrefix[] = "CORVANE_TEST_";

}  // namespace

void ClearInheritedSettings() {
    constexpr char Prefix[] = "CORVANE_";
    std::vector<std::string> inherited;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* const equals = std::strchr(*entry, '=');
        if (std::strncmp(*entry, Prefix, sizeof Prefix - 1) != 0 || !equals) continue;
        const std::string name(*entry, static_cast<std::size_t>(equals - *entry));
        bool kept = name.compare(0, sizeof HandOverPrefix - 1, HandOverPrefix) == 0;
        for (const char* own : SuiteSwitches) kept = kept || name == own;
        if (!kept) inherited.push_back(name);
    }
    // Collected first: unsetting while walking the environment would move the entries under the walk.
    for (const std::string& name : inherited) ::unsetenv(name.c_str());
}

std::string CreateRunRoot() {
    const char* tmp = std::getenv("TMPDIR");
    std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvane-test-XXXXXX";
    if (!::mkdtemp(root.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    // Runs as root also start programs as an unprivileged user, who must reach the folders below.
    ::chmod(root.c_str(), 0755);
    Set("CORVANE_TEST_RUN_ROOT", root);
    Set("CORVANE_COMMON_APPDATA", root + "/appdata");
    Set("CORVANE_RPC_DIR", root + "/rpc");
    Set("XDG_CONFIG_HOME", root + "/config");
    Set("XDG_DATA_HOME", root + "/data");
    Set("XDG_RUNTIME_DIR", root + "/runtime");
    Set("XDG_STATE_HOME", root + "/state");
    // A definitions update started by a run that serves no definitions reaches a loopback port nothing listens
    // on, never the network.
    Set("CORVANE_DEFINITIONS_SERVER", "http://127.0.0.1:9");
    // On-access scanning watches no mount of the machine: a test that wants it names its own temporary mount, and
    // a service a test starts inherits the empty list.
    Set("CORVANE_ON_ACCESS_MOUNTS", "");
    // The HTTP proxy of a run listens on a port of its own choosing and names it in a file of the run, so test
    // programs that run at once, each with a real service, never fight over a port.
    Set("CORVANE_HTTP_PROXY_LISTEN", "127.0.0.1:0");
    Set("CORVANE_HTTP_PROXY_PORT_FILE", root + "/http-proxy.address");
    // No run reaches the user's session bus: one that wants a bus starts its own (PrivateSessionBus), and any other
    // connection attempt meets a socket nothing listens on.
    Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/runtime/no-session-bus");
    for (const char* folder : {"/appdata", "/config", "/data", "/runtime", "/state"})
        boost::filesystem::create_directories(root + folder);
    // A scan of the running programs (quick, full) reads a process table of the run's own, holding this program
    // alone: what else runs on the machine changes no test's time or result. A test that wants other processes read
    // makes a table of its own.
    ProcessTable(root + "/processes").Add(::getpid());
    Set("CORVANE_PROC_ROOT", root + "/processes");
    ::chmod((root + "/runtime").c_str(), 0700);
    return root;
}

std::string StateHomeFor(uid_t uid, gid_t gid) {
    const char* root = std::getenv("CORVANE_TEST_RUN_ROOT");
    const std::string folder = std::string(root ? root : "/tmp") + "/state-" + std::to_string(uid);
    // Made as its user's from the start, so that nothing the user's programs write there is another's.
    if (::mkdir(folder.c_str(), 0700) == 0 && (::chown(folder.c_str(), uid, gid) != 0 || ::chmod(folder.c_str(), 0700)))
        std::perror("StateHomeFor");
    return folder;
}

}  // namespace CorvaneTestSupport
