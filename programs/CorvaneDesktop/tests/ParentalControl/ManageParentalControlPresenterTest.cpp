// The manage page's presenter on the page tree against the fake service: category changes, the rename through the
// preset name box, the service's reports, the language and the neighbouring pages.

#include "ParentalControlTestSupport.h"

#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/ParentalControl/IParentalControlExcludes.h"
#include "CorvaneDesktop/ParentalControl/IParentalControlPresetName.h"
#include "CorvaneDesktop/ParentalControl/ManageParentalControlPresenter.h"
#include "CorvaneDesktop/ParentalControl/ManageParentalControlView.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "MessageCatalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::IParentalControlPresetName;
using CorvaneServiceKernel::IRpcWebProtection;
// Drives the manage page's presenter through real page clicks and checks two things: the calls the
// fake service recorded and what the page shows afterwards. The fixture scripts the presets first,
// then a test opens the section, hands the page a preset and clicks. A change goes out as a call
// and shows on the page only after the service's own signal makes the presenter read the preset
// again. The presets must therefore be scripted anew before a signal is emitted, or the page would
// read the old ones. A derived fixture swaps the skin to test a language change.
typedef IParentalControlPresetName::Scenario Scenario;

const wchar_t* const NameSubmit = L"#parental-control-preset-name-submit";

class ManageParentalControlPresenterTest : public ParentalControlPageTest {
  protected:
    // Adds two user presets behind the defaults: u1, which is current and filters category 3, and
    // u2 with no category. Having two lets a test tell the shown preset from another one, and
    // gives a rename a name to collide with.
    void SetUp() override {
        ParentalControlPageTest::SetUp();
        std::vector<CorvaneServiceKernel::ParentalControlPreset> presets = Defaults();
        presets.push_back(Preset(L"u1", L"Kids", Text({3})));
        presets.push_back(Preset(L"u2", L"Mine", Text({})));
        ScriptPresets(presets, L"u1");
    }
    // As the advanced settings page opens it.
    void ShowManage(const std::wstring& id, const std::wstring& name, const std::string& categories = "0") {
        // The preset is handed to the view before the page is shown, and its name and categories
        // need not match what the service holds. Tests use such a difference to see which of the
        // two sources the presenter reads.
        Page<CorvaneDesktop::View::IManageParentalControl>(ManagePage).SetPreset(Preset(id, name, categories));
        Section().ShowManageParentalControl();
        RunUntilIdle();
    }
    IParentalControlPresetName& Box() { return Page<IParentalControlPresetName>(NameBox); }
    std::vector<std::pair<std::wstring, std::wstring>> Renames() {
        std::vector<std::pair<std::wstring, std::wstring>> renames;
        for (const auto& call : ArgumentsOf<IRpcWebProtection::Method::UpdatePresetName>())
            renames.emplace_back(std::get<0>(call), std::get<1>(call));
        return renames;
    }
    // Goes the whole way a user does: the page's button, the box, the typed name, submit. It does
    // not expect the box to close, because a refused name leaves it open. A failed ASSERT here
    // leaves only this helper, and the calling test runs on.
    void Rename(const std::wstring& name) {
        ASSERT_TRUE(Click(ManagePage, L"#manage-parental-control-change-name"));
        ASSERT_EQ(ShownLightBox(), "ParentalControlPresetName");
        ASSERT_TRUE(driver_->Type(Element(NameBox, L"#parental-control-preset-name-input"), name));
        RunUntilIdle();
        ASSERT_TRUE(Click(NameBox, NameSubmit));
        RunUntilIdle();
    }
    // The box keeps its verdict in an attribute: "1" for an acceptable name, "0" for a refused
    // one.
    std::wstring StateValid() { return Element(NameBox, L"div[state-valid]")->GetAttribute("state-valid"); }
};

TEST_F(ManageParentalControlPresenterTest, ARenameOpensTheBoxWithTheStoredNameAndSendsAFreeName) {
    OpenSection();
    ShowManage(L"u1", L"Kids shown");
    ASSERT_TRUE(Click(ManagePage, L"#manage-parental-control-change-name"));
    EXPECT_EQ(ShownLightBox(), "ParentalControlPresetName");
    // The page was given "Kids shown" while the service holds "Kids", so this value can only have
    // come from the service's preset.
    EXPECT_EQ(Box().Name(), L"Kids");
    EXPECT_EQ(Box().GetScenario(), Scenario::Rename);
    EXPECT_EQ(StateValid(), L"1");
    // Its own name is free for it.
    ASSERT_TRUE(Click(NameBox, NameSubmit));
    RunUntilIdle();
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(Renames(), (std::vector<std::pair<std::wstring, std::wstring>>{{L"u1", L"Kids"}}));

    // Another preset's exact name: invalid, nothing sent, the box stays.
    fake_->ClearRecords();
    // "Mine" is the stored name of u2, while u1 is the preset being renamed.
    Rename(L"Mine");
    EXPECT_EQ(StateValid(), L"0");
    EXPECT_EQ(ShownLightBox(), "ParentalControlPresetName");
    EXPECT_TRUE(Renames().empty());
    ASSERT_TRUE(Click(NameBox, L"#parental-control-preset-name-close"));

    // Only the letters' case apart is another name.
    Rename(L"mine");
    EXPECT_EQ(Renames(), (std::vector<std::pair<std::wstring, std::wstring>>{{L"u1", L"mine"}}));
    // The page shows the change only when the service reports it.
    EXPECT_EQ(Element(ManagePage, L"#manage-parental-control-preset-name")->GetText(), L"Kids shown");
}

TEST_F(ManageParentalControlPresenterTest, TheStoredNamesAreComparedNotTheDefaultPresetsDisplayNames) {
    std::vector<CorvaneServiceKernel::ParentalControlPreset> presets = Defaults();
    // Position 2 is the default preset displayed as "Teen (under 18)". Giving it another stored
    // name separates the two: typing the stored name must collide, typing the displayed one must
    // pass.
    presets[2].Name = L"Teen stored";
    presets.push_back(Preset(L"u1", L"Kids"));
    ScriptPresets(presets, L"u1");
    OpenSection();
    ShowManage(L"u1", L"Kids");
    Rename(L"Teen stored");
    EXPECT_TRUE(Renames().empty());
    // The refused name left the box open. Closing it lets the next Rename start again from the
    // page's button.
    ASSERT_TRUE(Click(NameBox, L"#parental-control-preset-name-close"));
    Rename(L"Teen (under 18)");
    EXPECT_EQ(Renames(), (std::vector<std::pair<std::wstring, std::wstring>>{{L"u1", L"Teen (under 18)"}}));
}

TEST_F(ManageParentalControlPresenterTest, ASubmitForANewPresetIsNotThisPagesAndRenamesNothing) {
    OpenSection();
    ShowManage(L"u1", L"Kids");
    Box().Name(L"Other");
    // The scenario is what tells the two users of the shared box apart. "Other" matches neither
    // "Kids" nor "Mine", so an invalid name is not what holds the rename back here.
    Box().Prepare(Scenario::Add);
    Window().ShowParentalControlPresetName();
    RunUntilIdle();
    Page<CorvaneDesktop::View::IParentalControlPresetName>(NameBox);
    ASSERT_TRUE(Click(NameBox, NameSubmit));
    RunUntilIdle();
    EXPECT_TRUE(Renames().empty());
}

TEST_F(ManageParentalControlPresenterTest, ACategoryClickIsSentAndShownOnlyWhenTheServiceReportsThatPreset) {
    OpenSection();
    ShowManage(L"u1", L"Kids", Text({3}));
    fake_->ClearRecords();
    ASSERT_TRUE(Click(ManagePage, L"button[category_id='3']"));
    const auto sent = ArgumentsOf<IRpcWebProtection::Method::UpdatePresetCategories>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<0>(sent[0]), L"u1");
    ASSERT_EQ(std::get<1>(sent[0]).size(), 1u);
    // Category 3 was on, so the click asks for its opposite, the pair 3 and false, and names no
    // other category.
    EXPECT_EQ(std::get<1>(sent[0]).begin()->first, 3);
    EXPECT_FALSE(std::get<1>(sent[0]).begin()->second);
    EXPECT_EQ(CheckedCategories(), std::vector<int>{3});

    // The service's report for another preset changes nothing; for this one, the page reads it again.
    std::vector<CorvaneServiceKernel::ParentalControlPreset> presets = Defaults();
    // The service now holds a different name and category 4 for u1. Were the page to react to the
    // signal for u2, it would have to query, and the count of QueryPreset calls would show it.
    presets.push_back(Preset(L"u1", L"Kids renamed", Text({4})));
    ScriptPresets(presets, L"u1");
    Emit<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::PresetUpdated>(std::wstring(L"u2"));
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::QueryPreset>(), 0u);
    EXPECT_EQ(CheckedCategories(), std::vector<int>{3});
    Emit<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::PresetUpdated>(std::wstring(L"u1"));
    EXPECT_EQ(CheckedCategories(), std::vector<int>{4});
    EXPECT_EQ(Element(ManagePage, L"#manage-parental-control-preset-name")->GetText(), L"Kids renamed");
}

// A category switched off is an administrator's: the refusal is told and the page keeps what the preset filters.
TEST_F(ManageParentalControlPresenterTest, ARefusedCategoryChangeIsToldAndThePageStays) {
    OpenSection();
    ShowManage(L"u1", L"Kids", Text({3}));
    // The fake still records a call it fails, so the test can see both that the change was sent
    // and that its refusal was handled.
    fake_->Fail<IRpcWebProtection::Method::UpdatePresetCategories>(RCF::RcfError_AccessDenied,
                                                                   "needs an administrator");
    ASSERT_TRUE(Click(ManagePage, L"button[category_id='3']"));
    EXPECT_EQ((ArgumentsOf<IRpcWebProtection::Method::UpdatePresetCategories>().size()), 1u);
    EXPECT_EQ(ShownBox(), Refusal);
    EXPECT_EQ(CheckedCategories(), std::vector<int>{3});
    EXPECT_EQ(logger_->Count(3000, L"needs an administrator"), 1u);
}

TEST_F(ManageParentalControlPresenterTest, WithoutAPresetUpdateLogsAndAsksNothing) {
    OpenSection();
    // Opening the section makes calls of its own. Clearing them leaves just what Update does for a
    // page that was never given a preset.
    fake_->ClearRecords();
    ASSERT_TRUE(CorvaneDesktop::Presenter::ManageParentalControl::Live());
    CorvaneDesktop::Presenter::ManageParentalControl::Live()->Update();
    std::size_t logged = 0;
    // The same text may be logged by other functions, so the lines are counted by function name as
    // well.
    for (const auto& line : logger_->Find(2000, L"Preset id is empty"))
        logged += line.function == "CorvaneDesktop::Presenter::ManageParentalControl::Update";
    EXPECT_EQ(logged, 1u);
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::QueryPreset>(), 0u);
    EXPECT_EQ(Element(ManagePage, L"#manage-parental-control-preset-name")->GetText(), L"");
}

TEST_F(ManageParentalControlPresenterTest, TheNeighbouringPagesAndTheExclusionListOfTheShownPreset) {
    OpenSection();
    // The current preset is u1, so opening u2 shows that the exclusion list follows the preset on
    // the page and not the one in force.
    ShowManage(L"u2", L"Mine");
    ASSERT_TRUE(Click(ManagePage, L"#manage-parental-control-exclusion-list"));
    EXPECT_TRUE(IsShown(ExcludesPage));
    EXPECT_EQ(Page<CorvaneDesktop::View::IParentalControlExcludes>(ExcludesPage).PresetId(), L"u2");
    const auto counted = ArgumentsOf<IRpcWebProtection::Method::ExcludeUrlsCount>();
    ASSERT_FALSE(counted.empty());
    EXPECT_EQ(std::get<0>(counted.back()), L"u2");
    const std::pair<const wchar_t*, const wchar_t*> buttons[] = {
        {L"#manage-parental-control-back", AdvancedPage},
        {L"#manage-parental-control-web-protection", L"WebProtection"},
        {L"#manage-parental-control-parental-control-settings", AdvancedPage},
    };
    for (const auto& [button, page] : buttons) {
        // Every button leads away from the manage page, so it is shown again before the next one
        // is clicked.
        Section().ShowManageParentalControl();
        ASSERT_TRUE(Click(ManagePage, button)) << StringHelper::ToNarrow(button);
        EXPECT_TRUE(IsShown(page)) << StringHelper::ToNarrow(button);
    }
}

// The default skin with a German catalogue for a default preset's name.
class GermanSkin : public CorvaneDesktopTest::MemoryStorage {
  public:
    // The catalogue translates a single message, the display name that the language test looks
    // for.
    GermanSkin() {
        Put(L"locale/de/LC_MESSAGES/CorvaneDesktop.mo",
            LocalizationTest::MessageCatalogue({{"Teen (under 18)", "Jugendliche (unter 18)"}}));
    }
    bool Exists(const std::wstring& path) override {
        return MemoryStorage::Exists(path) || CorvaneDesktopTest::DefaultSkin()->Exists(path);
    }
    std::string Read(const std::wstring& path) override {
        // A file put in memory wins over the default skin's file at the same path. Everything else
        // falls through, so the pages load as usual. Exists must accept the same two sources, or a
        // file that Read can deliver would be reported as absent.
        return MemoryStorage::Exists(path) ? MemoryStorage::Read(path) : CorvaneDesktopTest::DefaultSkin()->Read(path);
    }
};

class ManageParentalControlLanguageTest : public ManageParentalControlPresenterTest {
  protected:
    // Replaces the skin and inherits the rest, including the scripted presets.
    boost::intrusive_ptr<StorageCommon::IStorage> Skin() override { return DllHelper::Create<GermanSkin>(); }
};

TEST_F(ManageParentalControlLanguageTest, ALanguageChangeReadsTheShownDefaultPresetAgainInTheNewLanguage) {
    LoadLocalization();
    OpenSection();
    // The page is given category 0 alone, which differs from the categories expected at the end.
    // That makes a fresh read from the service visible.
    ShowManage(TeenId, L"Teen (under 18)", Text({0}));
    fake_->ClearRecords();
    const auto director = CorvaneDesktop::Main::Instance()->LocalizationDirector();
    ASSERT_TRUE(director);
    ASSERT_TRUE(director->SetCurrentLocale(1));
    RunUntilIdle();
    EXPECT_EQ(Element(ManagePage, L"#manage-parental-control-preset-name")->GetText(), L"Jugendliche (unter 18)");
    // A lower bound, since the test needs the preset to be read again but does not fix how often.
    EXPECT_GE(CountCalls<IRpcWebProtection::Method::QueryPreset>(), 1u);
    // The service's categories, not those the page was given.
    EXPECT_EQ(CheckedCategories(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

}  // namespace
}  // namespace CorvaneDesktopTests
