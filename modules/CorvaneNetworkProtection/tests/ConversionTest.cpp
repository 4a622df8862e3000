// The address parse and the address text over the real firewall library's address entry points.

#include "DllHelper/Dll.h"
#include "FwFunctions.h"
#include "RecordConversion.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <arpa/inet.h>

namespace {

using CorvaneNetworkProtection::Detail::FwFunctions;
using CorvaneNetworkProtection::Detail::RecordConversion;

// The accepted set as it always was: what inet_addr reads and inet_ntoa writes back to the same text.
bool AcceptedBefore(const std::string& text) {
    const in_addr_t value = ::inet_addr(text.c_str());
    if (value == INADDR_NONE) return false;
    in_addr address{};
    address.s_addr = value;
    const char* back = ::inet_ntoa(address);
    return back && text == back;
}

TEST(FirewallAddresses, OnlyCanonicalDottedIpv4OtherThanBroadcastIsAccepted) {
    const auto library = boost::make_shared<DllHelper::Dll>("BdFirewallSDK.dll");
    const RecordConversion conversion(boost::make_shared<FwFunctions>(library));
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"10.0.0.1", true},         {"0.0.0.0", true},    {"255.255.255.254", true},  {"192.168.1.255", true},
        {"10.0.0.1 ", false},       {" 10.0.0.1", false}, {"010.0.0.1", false},       {"10.0.0.01", false},
        {"255.255.255.255", false}, {"10.1", false},      {"167772161", false},       {"0x0a.0.0.1", false},
        {"10.0.0.256", false},      {"10.0.0", false},    {"10.0.0.1.", false},       {"", false},
        {"localhost", false},       {"::1", false},       {"::ffff:10.0.0.1", false}, {"10.0.0.1/24", false},
        {"1.2.3.4\n", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        _FwNetwork network{};
        EXPECT_EQ(test.accepted, conversion.ParseAddress(test.text, network));
        EXPECT_EQ(AcceptedBefore(test.text), test.accepted) << "the set accepted stays the one of before";
        if (!test.accepted) continue;
        EXPECT_EQ(28u, network.size);
        EXPECT_EQ(20u, network.ip.size);
        EXPECT_EQ(128u, network.prefixLength);
        // The zero address reads back as no address at all.
        EXPECT_EQ(std::string(test.text) == "0.0.0.0" ? "" : test.text, conversion.IpText(network.ip));
    }
}

}  // namespace
