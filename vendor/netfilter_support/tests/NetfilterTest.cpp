// The one packet-filter setting and the test guard that keeps packet-filter tests off the host.

#include "CorvaneTestSupport/NetworkNamespace.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "NetfilterSupport/Netfilter.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace {

using CorvaneTestSupport::ScopedEnvironment;
using NetfilterSupport::NetfilterPermission;

TEST(NetfilterSetting, OffOrAnUnknownValueLeavesThePacketFilterAlone) {
    struct Case {
        std::optional<std::string> value;
        bool allowedAsRoot;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {std::string("off"), false, "CORVANE_NETFILTER is off"},
        {std::string("Off"), false, "unknown value \"Off\""},
        {std::string("1"), false, "unknown value \"1\""},
        {std::string("on"), true, ""},
        {std::nullopt, true, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.value.value_or("(unset)"));
        ScopedEnvironment setting("CORVANE_NETFILTER", test.value);
        const NetfilterSupport::Permission permission = NetfilterPermission();
        const bool canChange = NetfilterSupport::HasNetAdminCapability();
        EXPECT_EQ(permission.allowed, test.allowedAsRoot && canChange);
        if (*test.reason) {
            EXPECT_NE(permission.reason.find(test.reason), std::string::npos) << permission.reason;
        }
        EXPECT_EQ(permission.allowed, permission.reason.empty());
    }
}

TEST(NetfilterSetting, WithoutTheRightToChangeThePacketFilterItIsLeftAlone) {
    if (!NetfilterSupport::HasNetAdminCapability()) GTEST_SKIP() << "needs CAP_NET_ADMIN to drop it";
    ScopedEnvironment setting("CORVANE_NETFILTER", std::string("on"));
    NetfilterSupport::Permission permission;
    // Capabilities are the thread's own: a thread that drops CAP_NET_ADMIN leaves the rest of the program as it is.
    std::thread dropped([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        ASSERT_EQ(::syscall(SYS_capget, &header, data), 0);
        data[CAP_NET_ADMIN / 32].effective &= ~(1u << (CAP_NET_ADMIN % 32));
        ASSERT_EQ(::syscall(SYS_capset, &header, data), 0);
        permission = NetfilterPermission();
    });
    dropped.join();
    EXPECT_FALSE(permission.allowed);
    EXPECT_NE(permission.reason.find("CAP_NET_ADMIN"), std::string::npos) << permission.reason;
    EXPECT_TRUE(NetfilterSupport::HasNetAdminCapability());
}

TEST(NetfilterSetting, TheTestMainSwitchesItOffOutsideANamespaceOfTheProgramsOwn) {
    ASSERT_FALSE(CorvaneTestSupport::InPrivateNetworkNamespace());
    const char* value = std::getenv("CORVANE_NETFILTER");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "off");
}

void PacketFilterTestInTheStartingNamespace() { CORVANE_REQUIRE_PRIVATE_NETWORK_NAMESPACE(); }

TEST(NetfilterGuard, FailsAPacketFilterTestInTheNamespaceTheProgramStartedIn) {
    if (::geteuid() != 0) GTEST_SKIP() << "without root the guard skips instead";
    EXPECT_FATAL_FAILURE(PacketFilterTestInTheStartingNamespace(), "network namespace of its own");
}

}  // namespace
