// The address parse and the address text over the real firewall library's address entry points.

#include "DllHelper/Dll.h"
#include "FwFunctions.h"
#include "ObjectModel.h"
#include "RecordConversion.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <arpa/inet.h>

#include <functional>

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

// A TCP rule to 10.0.0.1 port 8001, allowed, for both directions and versions, as one change of it makes it.
boost::intrusive_ptr<CorvaneNetworkProtection::IRule> Rule(
    const std::function<void(CorvaneNetworkProtection::IRule&)>& change) {
    using namespace CorvaneNetworkProtection;
    const auto rule = Detail::MakeRule();
    rule->Action(Action::Allow);
    rule->Protocol(6);
    rule->IpVersion(static_cast<IpVersion::Enum>(FW_IP_VERSION_BOTH));
    rule->Direction(static_cast<Direction::Enum>(FW_DIRECTION_BOTH));
    const auto remote = Detail::MakeNetwork();
    remote->Address("10.0.0.1");
    rule->RemoteNetworks({remote});
    const auto port = Detail::MakePortRange();
    port->MinValue(8001);
    port->MaxValue(8001);
    rule->RemotePorts({port});
    change(*rule);
    return rule;
}

CorvaneNetworkProtection::Detail::PortRangeList Ports(std::uint32_t first, std::uint32_t last) {
    const auto range = CorvaneNetworkProtection::Detail::MakePortRange();
    range->MinValue(first);
    range->MaxValue(last);
    return {range};
}

TEST(FirewallRefusals, ARuleIsRefusedForWhatTheCoreCannotTakeAndNamesWhy) {
    using namespace CorvaneNetworkProtection;
    const auto library = boost::make_shared<DllHelper::Dll>("BdFirewallSDK.dll");
    const RecordConversion conversion(boost::make_shared<FwFunctions>(library));
    const struct {
        const char* name;
        std::function<void(IRule&)> change;
        const wchar_t* refusal;
    } cases[] = {
        {"as made", [](IRule&) {}, L""},
        {"reversed range", [](IRule& r) { r.RemotePorts(Ports(9000, 8000)); }, L"a port range from 9000 down to 8000"},
        {"port 70000", [](IRule& r) { r.LocalPorts(Ports(70000, 70000)); }, L"a port bound above 65535"},
        {"IPv6 remote",
         [](IRule& r) {
             const auto remote = Detail::MakeNetwork();
             remote->Address("fe80::1");
             r.RemoteNetworks({remote});
         },
         L"no remote network is an IPv4 address"},
        {"ports for ICMP", [](IRule& r) { r.Protocol(1); }, L"ports for the protocol 1, which has none"},
        {"ports for any protocol", [](IRule& r) { r.Protocol(0); }, L""},
        {"ports for SCTP", [](IRule& r) { r.Protocol(132); }, L""},
        {"ICMP without ports",
         [](IRule& r) {
             r.Protocol(1);
             r.RemotePorts({});
         },
         L""},
        {"action 3", [](IRule& r) { r.Action(static_cast<Action::Enum>(3)); }, L"the unknown action 3"},
        {"direction 0", [](IRule& r) { r.Direction(static_cast<Direction::Enum>(0)); }, L"the unknown direction 0"},
        {"IP version 4", [](IRule& r) { r.IpVersion(static_cast<IpVersion::Enum>(4)); }, L"the unknown IP version 4"},
        {"local address under IPv6",
         [](IRule& r) {
             r.LocalNetwork()->Address("192.168.1.10");
             r.IpVersion(static_cast<IpVersion::Enum>(FW_IP_VERSION_6));
         },
         L"an IPv4 local address in a rule for IPv6 alone"},
        {"local address under IPv4", [](IRule& r) { r.LocalNetwork()->Address("192.168.1.10"); }, L""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(conversion.Refusal(Rule(test.change)), test.refusal);
    }
}

TEST(FirewallRefusals, AProfileIsRefusedForAZoneTheCoreCannotTake) {
    using namespace CorvaneNetworkProtection;
    const auto library = boost::make_shared<DllHelper::Dll>("BdFirewallSDK.dll");
    const RecordConversion conversion(boost::make_shared<FwFunctions>(library));
    const struct {
        const char* address;
        std::int32_t action;
        std::int32_t stealth;
        const wchar_t* refusal;
    } cases[] = {
        {"10.0.0.1", FW_ACTION_DENY, FW_STEALTH_OFF, L""},
        {"10.0.0.1", FW_ACTION_ALLOW, FW_STEALTH_ON, L""},
        {"fe80::1", FW_ACTION_DENY, FW_STEALTH_OFF, L"a zone address that is no IPv4 address: fe80::1"},
        {"10.0.0.1", FW_ACTION_REPORT, FW_STEALTH_OFF, L"the zone action 2 for 10.0.0.1"},
        {"10.0.0.1", FW_ACTION_ALLOW, 3, L"the unknown stealth value 3"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.address);
        const auto profile = Detail::MakeProfile("veth0");
        profile->Stealth(static_cast<Stealth::Enum>(test.stealth));
        const auto zone = profile->NewZone();
        zone->Network()->Address(test.address);
        zone->Action(static_cast<Action::Enum>(test.action));
        profile->Zones({zone});
        EXPECT_EQ(conversion.Refusal(profile), test.refusal);
    }
}

}  // namespace
