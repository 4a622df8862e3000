// The address check and the rule form's port and address texts.

#include "CorvaneDesktop/NetworkProtection/NetworkAddress.h"
#include "CorvaneDesktop/NetworkProtection/RuleTexts.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::PortListProblem;
using CorvaneServiceKernel::PortRange;

// Checks the text helpers under the rule form: the address check, port lists read and written,
// address lists, and whether two rules can meet in one connection. Most cases are tables of an
// input with its expected result, run row by row under a trace that names the row. Port ranges are
// compared as text with both ends written out, so the single port 443 gives "443-443". The list
// readers keep what they read before a problem, and the tables hold them to that partial result.
// Rules start from a program's path, are changed field by field and are then compared in both
// orders.
std::string Ranges(const std::vector<PortRange>& ranges) {
    std::string text;
    for (const PortRange& range : ranges)
        text += (text.empty() ? "" : " ") + std::to_string(range.MinValue) + "-" + std::to_string(range.MaxValue);
    return text;
}

// A missing or extra number, a port, a network suffix, a host name and an IPv6 address with an
// IPv4 tail are refused alike. The shortened fe80::1 is taken, while seven groups without "::" are
// not.
TEST(NetworkAddressCheck, TakesOneAddressOfEitherFamilyInItsOwnShapeOnly) {
    const struct {
        const char* text;
        bool valid;
        // Tells the families apart among the valid rows. Text that is no address has to fail both
        // checks.
        bool ipv4;
    } rows[] = {
        {"192.168.0.1", true, true},      {"255.255.255.255", true, true},
        {"192.168.0", false, false},      {"1.2.3.4.5", false, false},
        {"192.168.0.256", false, false},  {"1.2.3.4:80", false, false},
        {"10.0.0.0/8", false, false},     {"", false, false},
        {"localhost", false, false},      {"2001:db8:0:0:0:0:0:1", true, false},
        {"fe80::1", true, false},         {"1:2:3:4:5:6:7", false, false},
        {"::ffff:1.2.3.4", false, false}, {"1:2:3:4:5:6:7:g", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(CorvaneDesktop::Presenter::IsValidIpAddress(row.text), row.valid);
        EXPECT_EQ(CorvaneDesktop::Presenter::IsIpv4Address(row.text), row.ipv4);
    }
}

// Reading stops at the first bad piece: "80,,90" keeps 80 and never reaches 90. Blanks around a
// number or a dash are dropped and leading zeros are ignored, but a sign is refused. Text without
// any port is a problem, not an empty list.
TEST(RuleTexts, PortListsAreReadPieceByPieceAndTheFirstProblemIsNamed) {
    const struct {
        const wchar_t* text;
        PortListProblem problem;
        // What the output holds afterwards, also when a problem is named.
        const char* ranges;
    } rows[] = {
        {L"80, 443 ,8000-8080", PortListProblem::None, "80-80 443-443 8000-8080"},
        {L" 1 - 65535 ", PortListProblem::None, "1-65535"},
        {L"000080", PortListProblem::None, "80-80"},
        {L"", PortListProblem::Invalid, ""},
        {L"   ", PortListProblem::Invalid, ""},
        {L"0", PortListProblem::Invalid, ""},
        {L"65536", PortListProblem::Invalid, ""},
        {L"99999999999", PortListProblem::Invalid, ""},
        {L"80,", PortListProblem::Invalid, "80-80"},
        {L"80,,90", PortListProblem::Invalid, "80-80"},
        {L"80-", PortListProblem::Invalid, ""},
        {L"-80", PortListProblem::Invalid, ""},
        {L"1-2-3", PortListProblem::Invalid, ""},
        {L"abc", PortListProblem::Invalid, ""},
        {L"+80", PortListProblem::Invalid, ""},
        {L"9000-8000", PortListProblem::Reversed, ""},
        {L"80,9000-8000", PortListProblem::Reversed, "80-80"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(StringHelper::ToNarrow(row.text));
        std::vector<PortRange> ranges;
        EXPECT_EQ(CorvaneDesktop::ReadPortRanges(row.text, ranges), row.problem);
        EXPECT_EQ(Ranges(ranges), row.ranges);
        // A second, empty vector, so that ranges left by the first reader cannot pass for this
        // one's. ParsePortRanges tells just success or failure, and a reversed range counts as
        // failure like an invalid one.
        std::vector<PortRange> parsed;
        EXPECT_EQ(CorvaneDesktop::ParsePortRanges(row.text, parsed), row.problem == PortListProblem::None);
    }
}

TEST(RuleTexts, PortRangesAreWrittenAsTheFormReadsThem) {
    // No ranges give empty text, which the reader refuses, so writing and reading back works for a
    // list with at least one range.
    EXPECT_EQ(CorvaneDesktop::FormatPortRanges({}), L"");
    // A range with equal ends is written as one number, and the pieces are joined by a comma
    // without a blank.
    EXPECT_EQ(CorvaneDesktop::FormatPortRanges({{80, 80}, {443, 443}, {8000, 8080}}), L"80,443,8000-8080");
    // A range stored high to low shows its first port alone.
    EXPECT_EQ(CorvaneDesktop::FormatPortRanges({{9000, 8000}}), L"9000");
    std::vector<PortRange> back;
    // The two ranges are written as "1-2,7", and the lone 7 comes back with both ends equal.
    ASSERT_TRUE(CorvaneDesktop::ParsePortRanges(CorvaneDesktop::FormatPortRanges({{1, 2}, {7, 7}}), back));
    EXPECT_EQ(Ranges(back), "1-2 7-7");
}

TEST(RuleTexts, AddressListsLoseTheirBlanksAndStopAtTheFirstAddressThatIsNone) {
    const struct {
        const wchar_t* text;
        bool read;
        std::vector<std::string> networks;
    } rows[] = {
        {L"10.0.0.1, 10.0.0.2", true, {"10.0.0.1", "10.0.0.2"}},
        {L" 10.0.0.1 ", true, {"10.0.0.1"}},
        {L"fe80::1,10.0.0.1", true, {"fe80::1", "10.0.0.1"}},
        {L"10.0.0.1,,10.0.0.2", false, {"10.0.0.1"}},
        {L"10.0.0.1,", false, {"10.0.0.1"}},
        {L"", false, {}},
        {L"  ", false, {}},
        {L"10.0.0", false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(StringHelper::ToNarrow(row.text));
        std::vector<CorvaneServiceKernel::Network> networks;
        EXPECT_EQ(CorvaneDesktop::ParseAddressList(row.text, networks), row.read);
        std::vector<std::string> addresses;
        for (const auto& network : networks) addresses.push_back(network.Ip);
        EXPECT_EQ(addresses, row.networks);
    }
}

// The other fields keep the defaults of Rule. The cases below count on these naming no address or
// port and leaving protocol and direction open.
CorvaneServiceKernel::Rule ProgramRule(const wchar_t* path) {
    CorvaneServiceKernel::Rule rule;
    rule.Process.Path = path;
    return rule;
}

CorvaneServiceKernel::Network Address(const char* ip) {
    CorvaneServiceKernel::Network network;
    network.Ip = ip;
    return network;
}

// One connection of one program can meet both: a path with detours names the same program, an empty side every
// address or port, "any" every protocol, and directions and IP versions are sets of bits.
TEST(RuleTexts, TwoRulesMeetWhereOneConnectionOfOneProgramCouldMeetBoth) {
    using CorvaneServiceKernel::Rule;
    const Rule plain = ProgramRule(L"/usr/bin/curl");
    // Takes the change as a function, so that a case states just the field in which it departs
    // from the plain rule.
    const auto with = [](const wchar_t* path, const std::function<void(Rule&)>& change) {
        Rule rule = ProgramRule(path);
        change(rule);
        return rule;
    };
    const struct {
        const char* what;
        Rule other;
        bool meet;
    } cases[] = {
        {"the same program by a detour", ProgramRule(L"/usr/bin/../bin/./curl"), true},
        {"another program", ProgramRule(L"/usr/bin/wget"), false},
        {"TCP beside any protocol", with(L"/usr/bin/curl", [](Rule& r) { r.Protocol = 6; }), true},
        {"an outbound rule beside one for both ways",
         with(L"/usr/bin/curl",
              [](Rule& r) { r.Direction = static_cast<CorvaneNetworkProtection::Direction::Enum>(2); }),
         true},
        {"remote ports beside none named",
         with(L"/usr/bin/curl",
              [](Rule& r) {
                  r.RemotePorts = {PortRange{443, 443}};
              }),
         true},
        {"an address beside none named",
         with(L"/usr/bin/curl", [](Rule& r) { r.RemoteNetworks = {Address("10.0.0.1")}; }), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Asked both ways round, because the answer must not depend on which rule comes first.
        EXPECT_EQ(CorvaneDesktop::RulesMeet(plain, c.other), c.meet);
        EXPECT_EQ(CorvaneDesktop::RulesMeet(c.other, plain), c.meet);
    }

    // Both sides named: they meet only where they overlap.
    const Rule https = with(L"/usr/bin/curl", [](Rule& r) {
        r.Protocol = 6;
        // Directions are compared as bits: outbound 2 and inbound 1 have none in common, so such
        // rules cannot meet. IP versions 1 and 2 part in the same way.
        r.Direction = static_cast<CorvaneNetworkProtection::Direction::Enum>(2);
        r.IpVersion = static_cast<CorvaneNetworkProtection::IpVersion::Enum>(1);
        r.RemoteNetworks = {Address("10.0.0.1"), Address("10.0.0.2")};
        r.RemotePorts = {PortRange{443, 443}, PortRange{8000, 8100}};
        r.LocalNetwork = Address("10.0.0.9");
    });
    const struct {
        const char* what;
        std::function<void(Rule&)> change;
        bool meet;
    } narrowed[] = {
        {"the same rule", [](Rule&) {}, true},
        {"UDP", [](Rule& r) { r.Protocol = 17; }, false},
        {"inbound", [](Rule& r) { r.Direction = static_cast<CorvaneNetworkProtection::Direction::Enum>(1); }, false},
        {"IPv6 only", [](Rule& r) { r.IpVersion = static_cast<CorvaneNetworkProtection::IpVersion::Enum>(2); }, false},
        {"another remote address", [](Rule& r) { r.RemoteNetworks = {Address("10.0.0.3")}; }, false},
        {"one of its remote addresses",
         [](Rule& r) {
             r.RemoteNetworks = {Address("10.0.0.3"), Address("10.0.0.2")};
         },
         true},
        {"a port range that reaches into one of its",
         [](Rule& r) {
             // 8000-8100 and 8100-9000 share the single port 8100, so both ends belong to a range.
             r.RemotePorts = {PortRange{8100, 9000}};
         },
         true},
        {"a port range between its",
         [](Rule& r) {
             // 444-7999 fills the gap between 443 and 8000-8100 and touches neither.
             r.RemotePorts = {PortRange{444, 7999}};
         },
         false},
        {"another local address", [](Rule& r) { r.LocalNetwork = Address("10.0.0.8"); }, false},
        {"no local address", [](Rule& r) { r.LocalNetwork = CorvaneServiceKernel::Network(); }, true},
    };
    for (const auto& c : narrowed) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that changes do not add up.
        Rule other = https;
        c.change(other);
        EXPECT_EQ(CorvaneDesktop::RulesMeet(https, other), c.meet);
        EXPECT_EQ(CorvaneDesktop::RulesMeet(other, https), c.meet);
    }
}

}  // namespace
}  // namespace CorvaneDesktopTests
