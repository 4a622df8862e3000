// The proxies' shared reading of their settings.

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "NetfilterSupport/ProxySettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using CorvaneTestSupport::ScopedEnvironment;

TEST(ProxySettings, HostPortPairsAndLoopbackAddresses) {
    struct Case {
        const char* text;
        std::optional<std::pair<std::string, std::uint16_t>> split;
        bool loopbackAny;
        bool loopbackIpv4;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1:8110", std::make_pair("127.0.0.1", 8110), true, true},
        {"127.9.8.7:0", std::make_pair("127.9.8.7", 0), true, true},
        {"::1:8780", std::make_pair("::1", 8780), true, false},
        {"mail.example:110", std::make_pair("mail.example", 110), false, false},
        {"10.0.0.1:110", std::make_pair("10.0.0.1", 110), false, false},
        {"128.0.0.1:1", std::make_pair("128.0.0.1", 1), false, false},
        {"::2:1", std::make_pair("::2", 1), false, false},
        {"127.0.0.1:65535", std::make_pair("127.0.0.1", 65535), true, true},
        {"127.0.0.1:65536", std::nullopt, false, false},
        {"127.0.0.1:", std::nullopt, false, false},
        {":110", std::nullopt, false, false},
        {"127.0.0.1", std::nullopt, false, false},
        {"127.0.0.1:-1", std::nullopt, false, false},
        {"127.0.0.1:11x", std::nullopt, false, false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.text);
        std::string host = "kept";
        std::uint16_t port = 7;
        const bool split = NetfilterSupport::SplitHostPort(item.text, host, port);
        ASSERT_EQ(split, item.split.has_value());
        if (!split) {
            EXPECT_EQ(host, "kept");
            EXPECT_EQ(port, 7);
            continue;
        }
        EXPECT_EQ(host, item.split->first);
        EXPECT_EQ(port, item.split->second);
        EXPECT_EQ(NetfilterSupport::IsLoopbackAddress(host, false), item.loopbackAny);
        EXPECT_EQ(NetfilterSupport::IsLoopbackAddress(host, true), item.loopbackIpv4);
    }
}

TEST(ProxySettings, NumbersUpToTheirMaximumAndUnsetOrEmptyKeepTheDefault) {
    constexpr const char* Name = "CORVANE_TEST_PROXY_NUMBER";
    struct Case {
        std::optional<std::string> value;
        std::optional<std::uint64_t> read;  // none: refused
    };
    const std::vector<Case> cases = {
        {std::nullopt, 42},
        {std::string(""), 42},
        {std::string("0"), 0},
        {std::string("1000"), 1000},
        {std::string("1001"), std::nullopt},
        {std::string("-1"), std::nullopt},
        {std::string("+5"), std::nullopt},
        {std::string(" 5"), std::nullopt},
        {std::string("5 "), std::nullopt},
        {std::string("12ms"), std::nullopt},
        {std::string("99999999999999999999999"), std::nullopt},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.value ? "\"" + *item.value + "\"" : std::string("unset"));
        ScopedEnvironment setting(Name, item.value);
        std::uint64_t value = 42;
        std::string error;
        const bool read = NetfilterSupport::NumberSetting(Name, 1000, value, error);
        ASSERT_EQ(read, item.read.has_value());
        if (read) {
            EXPECT_EQ(value, *item.read);
            EXPECT_TRUE(error.empty());
        } else {
            EXPECT_EQ(value, 42u);
            EXPECT_NE(error.find(Name), std::string::npos) << error;
        }
    }
}

}  // namespace
