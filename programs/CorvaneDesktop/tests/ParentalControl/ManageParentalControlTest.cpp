// The manage page's view on the page tree: its category and group buttons, its five page buttons and the preset it
// shows.

#include "ParentalControlTestSupport.h"

#include "CorvaneDesktop/ParentalControl/ManageParentalControlView.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::ManageParentalControl;

// Tests the manage page's view by itself, calling it directly or clicking its buttons and
// listening to the signals it raises. SetUp opens the page and collects each requested category
// change in maps_, one map per signal. The view does not apply a click: it raises the wish, and
// its buttons keep their state until SetPreset shows another preset. Most tests therefore check a
// pair, what was asked for and what stayed checked.
class ManageParentalControlViewTest : public ParentalControlPageTest {
  protected:
    void SetUp() override {
        ParentalControlPageTest::SetUp();
        OpenSection();
        Section().ShowManageParentalControl();
        // The page must be open before this line, because View() fetches the view from it. The
        // entries are copied into a std::map so that a test can compare them with a literal
        // whatever order they arrive in.
        raised_ = View().ConnectCategoriesChanged([this](const CorvaneServiceKernel::CategoryMap& categories) {
            std::map<int, bool> map;
            for (const auto& entry : categories) map[entry.first] = entry.second;
            maps_.push_back(map);
        });
    }
    ManageParentalControl& View() { return Page<ManageParentalControl>(ManagePage); }
    // The functions of this view's error lines.
    std::vector<std::string> ViewErrors() {
        std::vector<std::string> functions;
        for (const auto& line : logger_->Find(4000, L""))
            if (line.function.find("View::ManageParentalControl") != std::string::npos)
                functions.push_back(line.function);
        return functions;
    }

    std::vector<std::map<int, bool>> maps_;
    // Members are destroyed in reverse order, so this connection is cut before maps_, which its
    // slot writes to, goes away.
    boost::signals2::scoped_connection raised_;
};

TEST_F(ManageParentalControlViewTest, APresetShowsItsNameItsCategoriesAndTheGroupsTheyFill) {
    EXPECT_EQ(View().PresetId(), L"");
    // In the categories text the position is the category's number and "1" means on, so "1"
    // switches on category 0.
    View().SetPreset(Preset(L"p1", L"Mine", "1"));
    EXPECT_EQ(View().PresetId(), L"p1");
    EXPECT_EQ(Element(ManagePage, L"#manage-parental-control-preset-name")->GetText(), L"Mine");
    EXPECT_EQ(CheckedCategories(), std::vector<int>{0});
    // Group 0 holds category 0 alone.
    EXPECT_EQ(CheckedGroups(), std::vector<int>{0});

    // Group 4 is 14 to 19 and 73; a group with some of its categories is not checked.
    View().SetPreset(Preset(L"p2", L"Other", Text({14, 15, 16, 17, 18, 19, 73, 1, 2, 3})));
    EXPECT_EQ(CheckedCategories(), (std::vector<int>{1, 2, 3, 14, 15, 16, 17, 18, 19, 73}));
    // Group 1 has categories 1 to 5 and only 1, 2 and 3 of them are on, so it stays unchecked.
    // Group 4 has all seven of its categories.
    EXPECT_EQ(CheckedGroups(), std::vector<int>{4});
    // Showing a preset is no request: SetPreset changes the buttons without raising a category
    // change.
    EXPECT_TRUE(maps_.empty());

    // A name is anyone's typing: a mark that would turn it around reads as a mark, as in a scan path.
    View().SetPreset(Preset(L"p3", L"Kids\u202Eelif", "1"));
    // U+202E is the right-to-left override. It appears as the six plain characters of its escape,
    // so the rest of the name keeps its direction.
    EXPECT_EQ(Element(ManagePage, L"#manage-parental-control-preset-name")->GetText(), L"Kids\\u202Eelif");
}

// The names a parent reads are those of the parental-control module's host lists: every group and category of the
// lists under its own name, each category inside its group's container, and no button the lists do not name.
TEST_F(ManageParentalControlViewTest, EveryGroupAndCategoryCarriesTheNameOfTheModulesHostLists) {
    // The path comes from the build as a macro. A list that cannot be opened ends the test here.
    std::ifstream lists(CORVANE_PARENTAL_CONTROL_HOST_LISTS);
    ASSERT_TRUE(lists) << CORVANE_PARENTAL_CONTROL_HOST_LISTS;
    // regex_match must cover the whole line, so a line such as "# group 4: Name" counts and the
    // host entries between the headings are skipped.
    const std::regex group(R"(# group (\d+): (.+))");
    const std::regex category(R"(# category (\d+): (.+))");
    std::size_t groups = 0;
    std::size_t categories = 0;
    std::string current;
    for (std::string line; std::getline(lists, line);) {
        std::smatch match;
        if (std::regex_match(line, match, group)) {
            // Category lines carry no group number. They belong to the last group line read, so
            // the lists must name a group before its categories.
            current = match[1];
            ++groups;
            const auto button = Element(ManagePage, L"button[group_id='" + StringHelper::ToWide(current) + L"']");
            ASSERT_TRUE(button) << line;
            EXPECT_EQ(StringHelper::ToNarrow(button->GetText()), match[2].str());
        } else if (std::regex_match(line, match, category)) {
            ++categories;
            // The selector starts at the current group's container. A category button placed in
            // another group's container is not found and fails the test.
            const std::wstring selector = L"#manage-parental-control-categories-" + StringHelper::ToWide(current) +
                                          L" button[category_id='" + StringHelper::ToWide(match[1].str()) + L"']";
            const auto button = Element(ManagePage, selector);
            ASSERT_TRUE(button) << line << " (group " << current << ")";
            EXPECT_EQ(StringHelper::ToNarrow(button->GetText()), match[2].str());
        }
    }
    // Fixed totals catch a list that was read only in part, which comparing the page with the list
    // alone could miss.
    EXPECT_EQ(groups, 20u);
    EXPECT_EQ(categories, 100u);
    // The loop above proves that each listed name has its button. Counting the page's buttons
    // proves the reverse, that there is none beyond the list.
    const auto count = [this](const wchar_t* selector) {
        std::size_t found = 0;
        const auto buttons = Element(ManagePage, L"#manage-parental-control-groups")->QuerySelectorAll(selector);
        while (buttons->Next()) ++found;
        return found;
    };
    EXPECT_EQ(count(L"button[group_id]"), groups);
    EXPECT_EQ(count(L"button[category_id]"), categories);
}

TEST_F(ManageParentalControlViewTest, AMalformedCategoriesTextIsRefusedAndThePageStaysAsItWas) {
    View().SetPreset(Preset(L"p1", L"Mine", "101"));
    // The first two characters are readable and the third is not. The text is refused as a whole:
    // identifier, name and categories all stay those of p1, where "101" means categories 0 and 2.
    View().SetPreset(Preset(L"p2", L"Broken", "10x"));
    EXPECT_EQ(View().PresetId(), L"p1");
    EXPECT_EQ(Element(ManagePage, L"#manage-parental-control-preset-name")->GetText(), L"Mine");
    EXPECT_EQ(CheckedCategories(), (std::vector<int>{0, 2}));
    EXPECT_EQ(ViewErrors(), (std::vector<std::string>{"CorvaneDesktop::View::ManageParentalControl::SetPreset"}));
}

TEST_F(ManageParentalControlViewTest, ACategoryClickAsksForTheOppositeAndLeavesTheButtonAsItIs) {
    View().SetPreset(Preset(L"p1", L"Mine", Text({3})));
    ASSERT_TRUE(Click(ManagePage, L"button[category_id='3']"));
    ASSERT_TRUE(Click(ManagePage, L"button[category_id='4']"));
    // Two clicks give two separate requests: 3 was on and is asked off, 4 was off and is asked on.
    EXPECT_EQ(maps_, (std::vector<std::map<int, bool>>{{{3, false}}, {{4, true}}}));
    EXPECT_EQ(CheckedCategories(), std::vector<int>{3});
}

TEST_F(ManageParentalControlViewTest, ACategoryWhoseNumberDoesNotReadIsLoggedOnceAndAsksForNothing) {
    // The attribute is changed on the live button, so the click below has to find it by its new
    // value.
    Element(ManagePage, L"button[category_id='3']")->SetAttribute("category_id", L"abc");
    ASSERT_TRUE(Click(ManagePage, L"button[category_id='abc']"));
    EXPECT_TRUE(maps_.empty());
    EXPECT_EQ(ViewErrors(), (std::vector<std::string>{"CorvaneDesktop::View::ManageParentalControl::ButtonClick"}));
}

TEST_F(ManageParentalControlViewTest, AGroupClickAsksForItsWholeContainerInOneChange) {
    // Group 4 all on: its button asks for all seven off.
    View().SetPreset(Preset(L"p1", L"Mine", Text({14, 15, 16, 17, 18, 19, 73, 1, 3, 5})));
    ASSERT_TRUE(Click(ManagePage, L"button[group_id='4']"));
    // One signal carries the whole group, not one signal per category.
    ASSERT_EQ(maps_.size(), 1u);
    EXPECT_EQ(maps_[0],
              (std::map<int, bool>{
                  {14, false}, {15, false}, {16, false}, {17, false}, {18, false}, {19, false}, {73, false}}));
    // Group 1 (1 to 5) with three of five on shows unchecked, and its button asks for all five on.
    EXPECT_FALSE(Element(ManagePage, L"button[group_id='1']")->IsChecked());
    ASSERT_TRUE(Click(ManagePage, L"button[group_id='1']"));
    ASSERT_EQ(maps_.size(), 2u);
    // Categories 1, 3 and 5 were already on and are still named. The request states the wanted
    // state of the whole group, not just the two that differ.
    EXPECT_EQ(maps_[1], (std::map<int, bool>{{1, true}, {2, true}, {3, true}, {4, true}, {5, true}}));
    EXPECT_EQ(CheckedCategories(), (std::vector<int>{1, 3, 5, 14, 15, 16, 17, 18, 19, 73}));
}

TEST_F(ManageParentalControlViewTest, WithoutItsContainerAGroupNeitherAsksNorChanges) {
    View().SetPreset(Preset(L"p1", L"Mine", Text({0})));
    ASSERT_TRUE(Element(ManagePage, L"button[group_id='0']")->IsChecked());
    // The group's button stays while the container with its categories is gone, so there is
    // nothing to ask for and nothing to work out the checked state from.
    ASSERT_TRUE(Element(ManagePage, L"#manage-parental-control-categories-0")->Remove());
    ASSERT_TRUE(Click(ManagePage, L"button[group_id='0']"));
    View().UpdateGroup(0);
    EXPECT_TRUE(maps_.empty());
    EXPECT_TRUE(Element(ManagePage, L"button[group_id='0']")->IsChecked());
    // A container emptied of its buttons leaves its group checked.
    Element(ManagePage, L"#manage-parental-control-categories-15")->SetHtml(L"");
    // With only category 0 on, group 15 was unchecked until now. Once it has no buttons, none of
    // them is off, and the group counts as full.
    View().UpdateGroup(15);
    EXPECT_TRUE(Element(ManagePage, L"button[group_id='15']")->IsChecked());
}

TEST_F(ManageParentalControlViewTest, EachPageButtonRaisesItsOwnEventAndAnyOtherElementNothing) {
    std::vector<std::string> raised;
    // Builds a slot that notes its name, so one list shows both which events were raised and in
    // what order.
    const auto record = [&raised](const char* name) { return [&raised, name] { raised.push_back(name); }; };
    std::vector<boost::signals2::scoped_connection> connections;
    connections.emplace_back(View().ConnectWebProtection(record("web protection")));
    connections.emplace_back(View().ConnectParentalControlSettings(record("settings")));
    connections.emplace_back(View().ConnectBack(record("back")));
    connections.emplace_back(View().ConnectChangeName(record("change name")));
    connections.emplace_back(View().ConnectExclusionList(record("exclusion list")));
    // The last element is the preset's name, not a page button. It is passed to ButtonClick too
    // and must add nothing to the list.
    for (const wchar_t* button :
         {L"#manage-parental-control-web-protection", L"#manage-parental-control-parental-control-settings",
          L"#manage-parental-control-back", L"#manage-parental-control-change-name",
          L"#manage-parental-control-exclusion-list", L"#manage-parental-control-preset-name"})
        View().ButtonClick(Element(ManagePage, button));
    EXPECT_EQ(raised,
              (std::vector<std::string>{"web protection", "settings", "back", "change name", "exclusion list"}));
    EXPECT_TRUE(maps_.empty());
    View().EnableChangeName(false);
    EXPECT_TRUE(Element(ManagePage, L"#manage-parental-control-change-name")->IsDisabled());
    View().EnableChangeName(true);
    EXPECT_FALSE(Element(ManagePage, L"#manage-parental-control-change-name")->IsDisabled());
}

}  // namespace
}  // namespace CorvaneDesktopTests
