// The address check and the rule form's port and address texts.

#include "CorvaneDesktop/NetworkProtection/NetworkAddress.h"
#include "CorvaneDesktop/NetworkProtection/RuleTexts.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::PortListProblem;
using CorvaneServiceKernel::PortRange;

std::string Ranges(const std::vector<PortRange>& ranges) {
    std::string text;
    for (const PortRange& range : ranges)
        text += (text.empty() ? "" : " ") + std::to_string(range.MinValue) + "-" + std::to_string(range.MaxValue);
    return text;
}

TEST(NetworkAddressCheck, TakesOneAddressOfEitherFamilyInItsOwnShapeOnly) {
    const struct {
        const char* text;
        bool valid;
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

TEST(RuleTexts, PortListsAreReadPieceByPieceAndTheFirstProblemIsNamed) {
    const struct {
        const wchar_t* text;
        PortListProblem problem;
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
        std::vector<PortRange> parsed;
        EXPECT_EQ(CorvaneDesktop::ParsePortRanges(row.text, parsed), row.problem == PortListProblem::None);
    }
}

TEST(RuleTexts, PortRangesAreWrittenAsTheFormReadsThem) {
    EXPECT_EQ(CorvaneDesktop::FormatPortRanges({}), L"");
    EXPECT_EQ(CorvaneDesktop::FormatPortRanges({{80, 80}, {443, 443}, {8000, 8080}}), L"80,443,8000-8080");
    // A range stored high to low shows its first port alone.
    EXPECT_EQ(CorvaneDesktop::FormatPortRanges({{9000, 8000}}), L"9000");
    std::vector<PortRange> back;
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

}  // namespace
}  // namespace CorvaneDesktopTests
