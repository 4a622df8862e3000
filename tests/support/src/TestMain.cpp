// Every test program starts here. Each run gets a private root folder, and the suite's data folder, socket
// folder and per-user folders point below it, so no test writes anywhere else and runs never share state.

#include "CorvaneTestSupport/NetworkNamespace.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <iostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string MakeRunRoot() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvane-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    return pattern;
}

void Set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

// Whether this program's mount namespace is another than the first process's of the machine (or container).
bool InPrivateMountNamespace() {
    struct stat own {};
    struct stat first {};
    if (::stat("/proc/self/ns/mnt", &own) != 0 || ::stat("/proc/1/ns/mnt", &first) != 0) return false;
    return own.st_dev != first.st_dev || own.st_ino != first.st_ino;
}

}  // namespace

int main(int argc, char** argv) {
    // First thing, before any thread starts: a namespace is entered by the whole process only while it has one
    // thread.
    CorvaneTestSupport::RecordStartingNetworkNamespace();
#ifdef CORVANE_TEST_NETWORK_NAMESPACE
    if (::geteuid() == 0) {
        std::string error;
        if (!CorvaneTestSupport::EnterPrivateNetworkNamespace(error)) std::cerr << error << '\n';
    }
#endif
    // Packet-filter work only where this program has a network namespace of its own: every other test, and every
    // service a test starts, leaves the host's packet filter alone.
    if (!CorvaneTestSupport::InPrivateNetworkNamespace()) Set("CORVANE_NETFILTER", "off");
    // The same for mounts: the engine's temporary file system is mounted by a service only where this program runs
    // in a mount namespace of its own (a test that wants it turns it on inside a namespace it made).
    if (!InPrivateMountNamespace()) Set("CORVANE_ENGINE_TEMP_MOUNT", "off");

    ::testing::InitGoogleTest(&argc, argv);

    const std::string root = MakeRunRoot();
    // Tests that run as root also start programs as an unprivileged user, who must reach the folders below.
    ::chmod(root.c_str(), 0755);
    Set("CORVANE_TEST_RUN_ROOT", root);
    Set("CORVANE_COMMON_APPDATA", root + "/appdata");
    Set("CORVANE_RPC_DIR", root + "/rpc");
    Set("XDG_CONFIG_HOME", root + "/config");
    Set("XDG_DATA_HOME", root + "/data");
    Set("XDG_RUNTIME_DIR", root + "/runtime");
    // A definitions update started by a test that serves no definitions reaches a loopback port nothing listens
    // on, never the network.
    Set("CORVANE_DEFINITIONS_SERVER", "http://127.0.0.1:9");
    // On-access scanning watches no mount of the machine: a test that wants it names its own temporary mount, and
    // a service a test starts inherits the empty list.
    Set("CORVANE_ON_ACCESS_MOUNTS", "");
    // The HTTP proxy of a test listens on a port of its own choosing and names it in a file of the run, so test
    // programs that run at once, each with a real service, never fight over a port.
    Set("CORVANE_HTTP_PROXY_LISTEN", "127.0.0.1:0");
    Set("CORVANE_HTTP_PROXY_PORT_FILE", root + "/http-proxy.address");
    // No test reaches the user's session bus: one that wants a bus starts its own (PrivateSessionBus), and any
    // other connection attempt meets a socket nothing listens on.
    Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/runtime/no-session-bus");
    for (const char* folder : {"/appdata", "/config", "/data", "/runtime"})
        boost::filesystem::create_directories(root + folder);
    ::chmod((root + "/runtime").c_str(), 0700);

    const int result = RUN_ALL_TESTS();

    if (!std::getenv("CORVANE_KEEP_TEST_FOLDERS")) {
        boost::system::error_code ignored;
        boost::filesystem::remove_all(root, ignored);
    } else {
        std::cerr << "test folders kept in " << root << '\n';
    }
    return result;
}
