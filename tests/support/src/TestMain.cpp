// Every test program starts here. Each run gets a private root folder, and the suite's data folder, socket
// folder and per-user folders point below it, so no test writes anywhere else and runs never share state.

#include "CorvaneTestSupport/NetworkNamespace.h"
#include "CorvaneTestSupport/RunRoot.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <iostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    // Nothing exported in the calling shell (a private service's folders, a proxy's address) reaches a test: what a
    // program under test reads is set below, by the fixture or by the test.
    CorvaneTestSupport::ClearInheritedSettings();
#ifdef CORVANE_TEST_NETWORK_NAMESPACE
    if (::geteuid() == 0) {
        std::string error;
        if (!CorvaneTestSupport::EnterPrivateNetworkNamespace(error)) std::cerr << error << '\n';
    }
#endif
    // Packet-filter work only where this program has a network namespace of its own: every other test, and every
    // service a test starts, leaves the host's packet filter alone.
    if (!CorvaneTestSupport::InPrivateNetworkNamespace()) ::setenv("CORVANE_NETFILTER", "off", 1);
    // The same for mounts: the engine's temporary file system is mounted by a service only where this program runs
    // in a mount namespace of its own (a test that wants it turns it on inside a namespace it made).
    if (!InPrivateMountNamespace()) ::setenv("CORVANE_ENGINE_TEMP_MOUNT", "off", 1);

    ::testing::InitGoogleTest(&argc, argv);

    const std::string root = CorvaneTestSupport::CreateRunRoot();

    const int result = RUN_ALL_TESTS();

    if (!std::getenv("CORVANE_KEEP_TEST_FOLDERS")) {
        boost::system::error_code ignored;
        boost::filesystem::remove_all(root, ignored);
    } else {
        std::cerr << "test folders kept in " << root << '\n';
    }
    return result;
}
