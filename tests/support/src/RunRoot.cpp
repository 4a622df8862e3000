#include "CorvaneTestSupport/RunRoot.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace CorvaneTestSupport {
namespace {

void Set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

}  // namespace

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
    for (const char* folder : {"/appdata", "/config", "/data", "/runtime"})
        boost::filesystem::create_directories(root + folder);
    ::chmod((root + "/runtime").c_str(), 0700);
    return root;
}

}  // namespace CorvaneTestSupport
