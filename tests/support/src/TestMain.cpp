// Every test program starts here. Each run gets a private root folder, and the suite's data folder, socket
// folder and per-user folders point below it, so no test writes anywhere else and runs never share state.

#include "CorvaneTestSupport/NetworkNamespace.h"
#include "CorvaneTestSupport/RunRoot.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <iostream>
#include <string>

#include <unistd.h>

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
    if (!CorvaneTestSupport::InPrivateNetworkNamespace()) ::setenv("CORVANE_NETFILTER", "off", 1);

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
