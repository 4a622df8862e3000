// What the parental-control pages share: the default presets' identities and names, the categories text, the
// category groups, and the firewall verdicts' texts of the same family.

#include "PageTree.h"

#include "CorvaneDesktop/Action.h"
#include "CorvaneDesktop/ParentalControl/ParentalControlPreset.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::ParentalControlPreset;
using CorvaneParentalControl::DefaultPreset;

// No page is opened: the fixture gives the recording logger.
class ParentalControlPresetTest : public PageTree {};

// The match is exact. The same identifier in capitals, in braces or left empty is Unknown, and no
// attempt is made to bring it into the usual form. Three of the known identifiers are tried here.
TEST_F(ParentalControlPresetTest, OnlyTheFiveIdentifiersAsWrittenAreDefaultPresetsAndEveryOtherIsLogged) {
    EXPECT_EQ(DefaultPreset::FromId(L"0054c7e9-5d63-4dfc-9e4b-750a2eec065b"), DefaultPreset::Adults);
    EXPECT_EQ(DefaultPreset::FromId(L"49aa38d3-9291-4a96-9335-c990d7a64800"), DefaultPreset::Teen);
    EXPECT_EQ(DefaultPreset::FromId(L"9fab67eb-6f55-4ccc-b66b-673a5c3d811a"), DefaultPreset::ChildrenRestrictive);
    // Known identifiers must leave the log empty, which also means that the lines found below come
    // from the loop.
    EXPECT_EQ(logger_->Lines().size(), 0u);
    for (const std::wstring& id : {std::wstring(L"9FAB67EB-6F55-4CCC-B66B-673A5C3D811A"), std::wstring(),
                                   std::wstring(L"{9fab67eb-6f55-4ccc-b66b-673a5c3d811a}")}) {
        SCOPED_TRACE(StringHelper::ToNarrow(id));
        EXPECT_EQ(DefaultPreset::FromId(id), DefaultPreset::Unknown);
        const auto lines = logger_->Find(4000, L"Unknown preset id = " + id);
        ASSERT_FALSE(lines.empty());
        // The text for the empty id is the beginning of the message logged in the round before, so
        // the newest line is compared whole to tie it to this id.
        EXPECT_EQ(lines.back().message, L"Unknown preset id = " + id);
        EXPECT_EQ(lines.back().function, "CorvaneParentalControl::DefaultPreset::FromId");
        EXPECT_EQ(lines.back().component, L"CorvaneDesktop");
    }
}

TEST_F(ParentalControlPresetTest, ADefaultPresetIsShownByItsNameAndAnotherValueByNothingLogged) {
    EXPECT_EQ(ParentalControlPreset::ToString(DefaultPreset::Teen), L"Teen (under 18)");
    EXPECT_EQ(ParentalControlPreset::ToString(DefaultPreset::Adults), L"Adults (21 and over)");
    EXPECT_EQ(logger_->Lines().size(), 0u);
    // A value outside the enumeration gives an empty name and one log line with its number, so a
    // caller can show the result without a check of its own.
    EXPECT_EQ(ParentalControlPreset::ToString(static_cast<DefaultPreset::Enum>(7)), L"");
    const auto lines = logger_->Find(4000, L"Unexpected preset 7");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].function, "CorvaneDesktop::ParentalControlPreset::ToString");
    // An identifier the desktop does not know: both steps log, and the name is empty.
    EXPECT_EQ(ParentalControlPreset::ToString(DefaultPreset::FromId(L"user")), L"");
    EXPECT_EQ(logger_->Count(4000, L"Unexpected preset 5"), 1u);
}

TEST_F(ParentalControlPresetTest, TheCategoriesTextIsReadFromItsLastCharacterUpToTheHundredth) {
    // Exactly 100 characters, 1 + 98 + 1. The first stands for category 99 and the last for
    // category 0, as the text is read like a binary number.
    const std::string hundredth = "1" + std::string(98, '0') + "1";
    // Short texts set only what they hold: "101" gives categories 0 and 2. In a text of 120
    // characters the first 100 are read, so the 1 at index 1 of the last row is category 99 - 1 =
    // 98.
    const struct {
        std::string text;
        std::vector<std::size_t> set;
    } rows[] = {
        {"0", {}},
        {"", {}},
        {"101", {0, 2}},
        {"1" + std::string(99, '0'), {99}},
        // Of 120 characters the 100th is category 0 and the last 20 are not read.
        {hundredth + std::string(20, '1'), {0, 99}},
        {"01" + std::string(118, '0'), {98}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const ParentalControlPreset::Categories categories = ParentalControlPreset::ReadCategories(row.text);
        std::vector<std::size_t> set;
        // Walks from category 0 upwards, so the expected sets in the table have to be in ascending
        // order.
        for (std::size_t i = 0; i < categories.size(); ++i)
            if (categories.test(i)) set.push_back(i);
        EXPECT_EQ(set, row.set);
    }
    // A character other than 0 and 1 within the part that is read is refused with an exception,
    // not taken as an unset category.
    EXPECT_THROW(ParentalControlPreset::ReadCategories("10x"), std::invalid_argument);
    // Only what is read counts: a bad character past the hundredth is never looked at.
    EXPECT_NO_THROW(ParentalControlPreset::ReadCategories(std::string(100, '0') + "x"));
}

// The groups are mostly runs of neighbouring numbers, and the table holds pairs at their edges,
// such as 13 in group 3 and 14 in group 4. Four numbers stand apart from their neighbours: 71 and
// 72 belong to group 6, 73 to group 4 and 99 to group 9, while 70, 74 and 98 fall into the last
// group, 19. Numbers outside 0 to 99, here -1 and 100, go there too.
TEST_F(ParentalControlPresetTest, EveryCategoryHasItsGroupAndEveryOtherNumberIsInTheLast) {
    const struct {
        int category;
        int group;
    } rows[] = {{73, 4},  {99, 9},  {71, 6},  {72, 6},  {68, 19}, {100, 19}, {-1, 19}, {0, 0},
                {1, 1},   {5, 1},   {6, 2},   {13, 3},  {14, 4},  {19, 4},   {30, 5},  {31, 6},
                {32, 7},  {38, 8},  {44, 9},  {45, 10}, {46, 11}, {49, 12},  {51, 13}, {55, 14},
                {56, 15}, {57, 16}, {59, 17}, {60, 18}, {67, 18}, {70, 19},  {74, 19}, {98, 19}};
    for (const auto& row : rows) EXPECT_EQ(ParentalControlPreset::GroupOf(row.category), row.group) << row.category;
}

// Differs from the preset names above: an unknown verdict, here 3, gives an empty text as well but
// leaves no trace in the log.
TEST_F(ParentalControlPresetTest, AVerdictOutsideTheTableHasNoTextAndIsNotLogged) {
    EXPECT_EQ(CorvaneDesktop::Action::ToString(CorvaneNetworkProtection::Action::Allow), L"Allow");
    EXPECT_EQ(CorvaneDesktop::Action::ToString(CorvaneNetworkProtection::Action::Deny), L"Deny");
    EXPECT_EQ(CorvaneDesktop::Action::ToString(CorvaneNetworkProtection::Action::Report), L"Report");
    EXPECT_EQ(CorvaneDesktop::Action::ToString(static_cast<CorvaneNetworkProtection::Action::Enum>(3)), L"");
    EXPECT_EQ(logger_->Lines().size(), 0u);
}

}  // namespace
}  // namespace CorvaneDesktopTests
