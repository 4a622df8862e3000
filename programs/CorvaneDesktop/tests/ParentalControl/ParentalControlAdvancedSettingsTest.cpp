// The parental control settings page, its view and its presenter, on the page tree against the fake service: the
// presets list, the choice of the current preset behind the PIN lock, create, edit, delete and the submit link.

#include "ParentalControlTestSupport.h"

#include "CorvaneDesktop/ParentalControl/IManageParentalControl.h"
#include "CorvaneDesktop/ParentalControl/IParentalControlPresetName.h"
#include "CorvaneDesktop/ParentalControl/ParentalControlAdvancedSettingsPresenter.h"
#include "CorvaneDesktop/ParentalControl/ParentalControlAdvancedSettingsView.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::IMessageBox;
using CorvaneDesktop::View::IParentalControlPresetName;
using CorvaneDesktop::View::ParentalControlAdvancedSettings;
using CorvaneServiceKernel::IRpcPinCode;
using CorvaneServiceKernel::IRpcWebProtection;
// Tests the settings page from the list of presets through to the calls sent to the service. A
// choice, creation or removal on the page becomes a call, and the list is drawn again from the
// service's presets when a signal arrives. Position in the list and identifier are two views of
// the same choice: tests choose by position and check the identifier sent. Most tests script the
// presets and PIN replies before showing the page, then clear the records so that only the step
// under test is counted.
typedef IParentalControlPresetName::Scenario Scenario;

const wchar_t* const Select = L"#parental-control-advanced-settings-presets-select";
const wchar_t* const DeleteButton = L"#parental-control-advanced-settings-delete";

class ParentalControlAdvancedSettingsTest : public ParentalControlPageTest {
  protected:
    // Gives six presets: the five defaults at positions 0 to 4 and u1 at position 5. The current
    // one is the default at position 2, which is why many tests expect Chosen() to be 2.
    void SetUp() override {
        ParentalControlPageTest::SetUp();
        std::vector<CorvaneServiceKernel::ParentalControlPreset> presets = Defaults();
        presets.push_back(Preset(L"u1", L"Kids", Text({3})));
        ScriptPresets(presets, TeenId);
    }
    void ShowSettings() {
        OpenSection();
        Section().ShowParentalControlAdvancedSettings();
        RunUntilIdle();
    }
    ParentalControlAdvancedSettings& View() { return Page<ParentalControlAdvancedSettings>(AdvancedPage); }
    // The options' texts, and the chosen one's position.
    std::vector<std::wstring> Options() {
        std::vector<std::wstring> texts;
        const auto options = Document(AdvancedPage)->QuerySelectorAll(std::wstring(Select) + L" option");
        while (const auto option = options->Next()) texts.push_back(option->GetText());
        return texts;
    }
    // The options carry their position as value, so this counts from 0 in the order of the list.
    std::int32_t Chosen() { return Element(AdvancedPage, Select)->AsSelect()->SelectedValue(); }
    // Selects through the driver, as a user would, and then lets the page finish its work. The
    // result may differ from the position asked for, as the presenter can put the list back.
    void Choose(std::int32_t position) {
        ASSERT_TRUE(driver_->Select(Element(AdvancedPage, Select), position));
        RunUntilIdle();
    }
    std::vector<std::wstring> CurrentSent() {
        std::vector<std::wstring> sent;
        // CurrentPreset is one name for two calls, a getter and a setter. Naming the signature
        // picks the setter, so reading the current preset does not count as sending a choice.
        for (const auto& call : ArgumentsOf<IRpcWebProtection::Method::CurrentPreset::Of<void(const std::wstring&)>>())
            sent.push_back(std::get<0>(call));
        return sent;
    }
    std::vector<std::wstring> Removed() {
        std::vector<std::wstring> removed;
        for (const auto& call : ArgumentsOf<IRpcWebProtection::Method::RemovePreset>())
            removed.push_back(std::get<0>(call));
        return removed;
    }
    // Sets which question the box is answering and then presses its left button. This lets a test
    // say yes on behalf of a different question than the one that opened the box.
    void Confirm(IMessageBox::ActionType::Enum type) {
        Page<IMessageBox>(L"MessageBox").SetActionType(type);
        ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
        RunUntilIdle();
    }
    // The calls of IRpcWebProtection and IRpcPinCode, in order.
    std::vector<FakeService::CallId> Order() {
        // Calls to other interfaces are dropped, so the order can be compared exactly without
        // depending on what else the program asks the service.
        std::vector<FakeService::CallId> order;
        for (const FakeService::Record& record : fake_->Records())
            if (record.Is<IRpcWebProtection>(record.methodId) || record.Is<IRpcPinCode>(record.methodId))
                order.emplace_back(record.interfaceName, record.methodId);
        return order;
    }
};

TEST_F(ParentalControlAdvancedSettingsTest, TheListShowsTheDisplayNamesInTheServicesOrderWithTheCurrentPresetChosen) {
    std::vector<CorvaneServiceKernel::ParentalControlPreset> presets = Defaults();
    // The stored name of a default preset is not what the list shows: position 0 is still expected
    // as "Adults (21 and over)".
    presets[0].Name = L"stored adults";
    presets.push_back(Preset(L"u1", L"Kids"));
    ScriptPresets(presets, TeenId);
    ShowSettings();
    EXPECT_EQ(Options(), (std::vector<std::wstring>{L"Adults (21 and over)", L"Young Adults (under 21)",
                                                    L"Teen (under 18)", L"Children Permissive (under 12)",
                                                    L"Children Restrictive (under 12)", L"Kids"}));
    EXPECT_EQ(Chosen(), 2);
    EXPECT_EQ(View().PresetId(), TeenId);
    // A default preset cannot be deleted; a user's can.
    EXPECT_TRUE(Element(AdvancedPage, DeleteButton)->IsDisabled());
    // The service's answer is changed before the signal goes out, because the page asks for the
    // current preset again when it hears of the change.
    ScriptPresets(presets, L"u1");
    Emit<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::CurrentPresetChanged>(std::wstring(L"u1"));
    EXPECT_EQ(Chosen(), 5);
    EXPECT_FALSE(Element(AdvancedPage, DeleteButton)->IsDisabled());
}

// The pages built before the service is there: the list is drawn on the connection's Started.
TEST_F(ParentalControlAdvancedSettingsTest, PagesLoadedBeforeTheServiceCameDrawTheListOnItsStarted) {
    // The service must be stopped before the pages load, otherwise the list would be filled during
    // loading and the later drawing could not be told apart.
    fake_->Stop();
    Open();
    EXPECT_TRUE(Options().empty());
    fake_->Start();
    // The ping lets the program notice that the service is back. The six presets come from SetUp.
    Ping();
    EXPECT_EQ(Options().size(), 6u);
    EXPECT_EQ(Chosen(), 2);
}

TEST_F(ParentalControlAdvancedSettingsTest, ACurrentPresetNotListedChoosesTheFirstAndAnEmptyListNamesNothing) {
    // No preset has the identifier "gone", so the list has nothing to match and falls back to
    // position 0. The view then names the first preset even though the service's current one is
    // another.
    ScriptPresets(Defaults(), L"gone");
    ShowSettings();
    EXPECT_EQ(Chosen(), 0);
    EXPECT_EQ(View().PresetId(), Defaults()[0].Id);
    // The delete button follows the current preset, which is not a default one.
    EXPECT_FALSE(Element(AdvancedPage, DeleteButton)->IsDisabled());

    // The signal makes the page read the presets again, and this time there are none to list.
    ScriptPresets({}, L"gone");
    Emit<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::PresetRemoved>(std::wstring(L"gone"));
    EXPECT_TRUE(Options().empty());
    EXPECT_EQ(View().PresetId(), L"");
    // A confirmed deletion and an edit then name the empty identifier.
    ASSERT_TRUE(Click(AdvancedPage, DeleteButton));
    Confirm(IMessageBox::ActionType::DeleteParentalControlPreset);
    EXPECT_EQ(Removed(), std::vector<std::wstring>{L""});
    fake_->ClearRecords();
    ASSERT_TRUE(Click(AdvancedPage, L"#parental-control-advanced-settings-edit"));
    const auto queried = ArgumentsOf<IRpcWebProtection::Method::QueryPreset>();
    ASSERT_EQ(queried.size(), 1u);
    EXPECT_EQ(std::get<0>(queried[0]), L"");
}

TEST_F(ParentalControlAdvancedSettingsTest, NamesAndIdentifiersAreWrittenAsTheyAreAndFoundByTheirAttribute) {
    std::vector<CorvaneServiceKernel::ParentalControlPreset> presets = Defaults();
    // The quote would end an attribute early, and the quote, hash and bracket have meaning in a
    // selector. An identifier pasted unescaped into either would fail to be found.
    presets.push_back(Preset(L"a\"b#c]d", L"Tom & Jerry <3"));
    presets.push_back(Preset(L"#x", L"<b>bold</b>"));
    // The marks that turn or hide text are shown, not obeyed, as in a scan path.
    presets.push_back(Preset(L"rtl", L"Kids\u202Eelif\u200B"));
    ScriptPresets(presets, L"a\"b#c]d");
    ShowSettings();
    // Five defaults and the three added here. A name taken as markup would change the texts below.
    ASSERT_EQ(Options().size(), 8u);
    EXPECT_EQ(Options()[5], L"Tom & Jerry <3");
    EXPECT_EQ(Options()[6], L"<b>bold</b>");
    EXPECT_EQ(Options()[7], L"Kids\\u202Eelif\\u200B");
    EXPECT_EQ(Chosen(), 5);
    EXPECT_EQ(View().PresetId(), L"a\"b#c]d");
    // Choosing by identifier works in the other direction too: "#x" is the seventh preset, at
    // position 6.
    View().PresetId(L"#x");
    EXPECT_EQ(Chosen(), 6);
    // The quote is escaped in the attribute; the ampersand and both angle brackets are escaped in
    // the text.
    EXPECT_EQ(ParentalControlAdvancedSettings::OptionMarkup(3, L"i\"d", L"a&b<c>"),
              L"<option value=\"3\" id=\"i&quot;d\">a&amp;b&lt;c&gt;</option>");
}

TEST_F(ParentalControlAdvancedSettingsTest, WhileTheLockWaitsForThePinTheListGoesBackBeforeTheChoiceIsSent) {
    // Enabled without a confirmed PIN is the state in which the lock holds. The two replies are
    // needed together, as the next test shows for the other combinations.
    fake_->Reply<IRpcPinCode::Method::Enabled>(true);
    fake_->Reply<IRpcPinCode::Method::PinCodeConfirmed>(false);
    ShowSettings();
    fake_->ClearRecords();
    Choose(5);
    // The list is back at position 2, the preset still in force, although the choice of u1 has
    // been sent.
    EXPECT_EQ(Chosen(), 2);
    EXPECT_EQ(CurrentSent(), std::vector<std::wstring>{L"u1"});
    // The lock asked, the current preset read back and shown, then the choice sent.
    using W = IRpcWebProtection::Method;
    // The order matters: the getter must run before the setter, so that the list is put back to
    // the old preset and not to the one just asked for.
    EXPECT_EQ(Order(), (FakeService::CallIds<IRpcPinCode::Method::Enabled, IRpcPinCode::Method::PinCodeConfirmed,
                                             W::CurrentPreset::Of<std::wstring()>, W::IsDefaultPreset,
                                             W::CurrentPreset::Of<void(const std::wstring&)>>()));
    // Once the PIN is given the service reports the change.
    std::vector<CorvaneServiceKernel::ParentalControlPreset> presets = Defaults();
    presets.push_back(Preset(L"u1", L"Kids"));
    ScriptPresets(presets, L"u1");
    Emit<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::CurrentPresetChanged>(std::wstring(L"u1"));
    EXPECT_EQ(Chosen(), 5);
}

TEST_F(ParentalControlAdvancedSettingsTest, WithoutALockTheChoiceStaysAndIsSent) {
    // Two ways to have no lock: in the first pass the PIN is switched off, in the second it is on
    // and already confirmed.
    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed);
        fake_->Reply<IRpcPinCode::Method::Enabled>(confirmed);
        fake_->Reply<IRpcPinCode::Method::PinCodeConfirmed>(true);
        // The page is opened in the first pass and kept for the second, which starts with position
        // 5 chosen.
        if (!confirmed) ShowSettings();
        fake_->ClearRecords();
        // The second pass takes position 4 because 5 is already chosen, and choosing it again
        // would be no change.
        Choose(confirmed ? 4 : 5);
        EXPECT_EQ(Chosen(), confirmed ? 4 : 5);
        EXPECT_EQ(CurrentSent(), std::vector<std::wstring>{confirmed ? Defaults()[4].Id : L"u1"});
        // No read of the current preset means the list was not put back before sending, unlike
        // under the lock.
        EXPECT_EQ(CountCalls<IRpcWebProtection::Method::CurrentPreset::Of<std::wstring()>>(), 0u);
    }
}

TEST_F(ParentalControlAdvancedSettingsTest, DeleteAsksFirstAndOnlyItsOwnYesRemovesTheChosenPreset) {
    // u1 is made current because the delete button is disabled while a default preset is current.
    ScriptPresets(
        [] {
            auto presets = Defaults();
            presets.push_back(Preset(L"u1", L"Kids"));
            return presets;
        }(),
        L"u1");
    ShowSettings();
    ASSERT_TRUE(Click(AdvancedPage, DeleteButton));
    ASSERT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-title")->GetText(), L"Confirm Deletion");
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(),
              L"Are you sure you want to delete the selected preset? This cannot be undone.");
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-left")->GetText(), L"Yes");
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-right")->GetText(), L"No");
    // The left button is pressed, but for the question about removing excluded addresses. The
    // presenter must look at the action type and not merely at a yes.
    Confirm(IMessageBox::ActionType::RemoveParentalControlExcludeUrls);
    EXPECT_TRUE(Removed().empty());
    ASSERT_TRUE(Click(AdvancedPage, DeleteButton));
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-right"));
    RunUntilIdle();
    EXPECT_TRUE(Removed().empty());
    // This time the action type is left as the delete button set it, so the yes belongs to the
    // deletion.
    ASSERT_TRUE(Click(AdvancedPage, DeleteButton));
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
    RunUntilIdle();
    // A single entry after three rounds: the foreign yes and the no have added nothing.
    EXPECT_EQ(Removed(), std::vector<std::wstring>{L"u1"});
    EXPECT_EQ(ShownLightBox(), "none");
}

// A laxer preset and a removal are an administrator's: each refusal is told, and the list shows the preset in force.
TEST_F(ParentalControlAdvancedSettingsTest, ARefusedChoiceOrRemovalIsToldAndTheListShowsThePresetInForce) {
    // Just the setter is made to fail. The getter keeps answering, and the page needs it to find
    // the preset to go back to.
    fake_->Fail<IRpcWebProtection::Method::CurrentPreset::Of<void(const std::wstring&)>>(RCF::RcfError_AccessDenied,
                                                                                         "needs an administrator");
    fake_->Fail<IRpcWebProtection::Method::RemovePreset>(RCF::RcfError_AccessDenied, "needs an administrator");
    ShowSettings();
    Choose(0);
    EXPECT_EQ(CurrentSent(), std::vector<std::wstring>{DefaultIds[0]});
    EXPECT_EQ(ShownBox(), Refusal);
    // The list moves from the refused position 0 back to 2, which the service still names as
    // current.
    EXPECT_EQ(Chosen(), 2);
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-middle"));

    std::vector<CorvaneServiceKernel::ParentalControlPreset> presets = Defaults();
    presets.push_back(Preset(L"u1", L"Kids"));
    ScriptPresets(presets, L"u1");
    // Makes u1 current first, since a default preset could not be deleted and the refusal of a
    // removal would never be reached.
    Emit<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::CurrentPresetChanged>(std::wstring(L"u1"));
    ASSERT_TRUE(Click(AdvancedPage, DeleteButton));
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
    RunUntilIdle();
    EXPECT_EQ(Removed(), std::vector<std::wstring>{L"u1"});
    EXPECT_EQ(ShownBox(), Refusal);
    EXPECT_EQ(Chosen(), 5);
    // One line for the refused choice and one for the refused removal.
    EXPECT_EQ(logger_->Count(3000, L"needs an administrator"), 2u);
    EXPECT_EQ(logger_->Count(4000, L"RCF::"), 0u);
}

TEST_F(ParentalControlAdvancedSettingsTest, ANewNameIsCheckedAgainstTheStoredNamesAndSentAsTyped) {
    std::vector<CorvaneServiceKernel::ParentalControlPreset> presets = Defaults();
    // Stored and displayed name differ for this default preset, so the test can show which of them
    // a new name is checked against.
    presets[2].Name = L"Teen stored";
    ScriptPresets(presets, TeenId);
    ShowSettings();
    IParentalControlPresetName& box = Page<IParentalControlPresetName>(NameBox);
    // Leaves a name and an invalid mark in the box, as an earlier use might. Creating a preset
    // must clear both, which the checks after the click confirm.
    box.Name(L"left over");
    box.SetInvalid();
    ASSERT_TRUE(Click(AdvancedPage, L"#parental-control-advanced-settings-create-new"));
    EXPECT_EQ(ShownLightBox(), "ParentalControlPresetName");
    EXPECT_EQ(box.Name(), L"");
    EXPECT_EQ(box.GetScenario(), Scenario::Add);
    EXPECT_EQ(Element(NameBox, L"div[state-valid]")->GetAttribute("state-valid"), L"1");
    // Types into the box that is already open and submits. It does not open the box, so after a
    // refused name it can be called again at once, while after an accepted one the box must be
    // opened first.
    const auto submit = [this](const std::wstring& name) {
        ASSERT_TRUE(driver_->Type(Element(NameBox, L"#parental-control-preset-name-input"), name));
        RunUntilIdle();
        ASSERT_TRUE(Click(NameBox, L"#parental-control-preset-name-submit"));
        RunUntilIdle();
    };
    submit(L"Teen stored");
    EXPECT_EQ(Element(NameBox, L"div[state-valid]")->GetAttribute("state-valid"), L"0");
    EXPECT_TRUE((ArgumentsOf<IRpcWebProtection::Method::AddPreset>().empty()));
    // The shown name of a default preset is no stored name, and the case of the letters counts.
    submit(L"teen stored");
    const auto added = ArgumentsOf<IRpcWebProtection::Method::AddPreset>();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(std::get<0>(added[0]).Id, L"");
    EXPECT_EQ(std::get<0>(added[0]).Name, L"teen stored");
    // The text "0" leaves category 0 off and names no further one, so a new preset starts without
    // any category on.
    EXPECT_EQ(std::get<0>(added[0]).Categories, "0");
    EXPECT_EQ(ShownLightBox(), "none");
    ASSERT_TRUE(Click(AdvancedPage, L"#parental-control-advanced-settings-create-new"));
    submit(L"Teen (under 18)");
    // "Teen (under 18)" is displayed for a default preset but stored for none here, so it is
    // accepted as a second new name.
    EXPECT_EQ((ArgumentsOf<IRpcWebProtection::Method::AddPreset>().size()), 2u);
    // No rename is this page's.
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::UpdatePresetName>(), 0u);
}

TEST_F(ParentalControlAdvancedSettingsTest, APresetAddedAnywhereOpensTheManagePageAndEditOpensTheChosenOne) {
    ShowSettings();
    std::vector<CorvaneServiceKernel::ParentalControlPreset> presets = Defaults();
    presets.push_back(Preset(L"k2", L"Kids two", Text({7})));
    ScriptPresets(presets, TeenId);
    // Nothing on this page asked for k2. The signal alone opens the manage page, so a preset added
    // elsewhere does the same.
    Emit<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::PresetAdded>(std::wstring(L"k2"));
    EXPECT_TRUE(IsShown(ManagePage));
    auto& manage = Page<CorvaneDesktop::View::IManageParentalControl>(ManagePage);
    EXPECT_EQ(manage.PresetId(), L"k2");
    EXPECT_EQ(CheckedCategories(), std::vector<int>{7});
    EXPECT_FALSE(Element(ManagePage, L"#manage-parental-control-change-name")->IsDisabled());
    // k2 has taken the place of u1 in the scripted presets, so the count stays at six.
    EXPECT_EQ(Options().size(), 6u);

    // A default preset opens with its display name and cannot be renamed.
    Section().ShowParentalControlAdvancedSettings();
    ASSERT_TRUE(Click(AdvancedPage, L"#parental-control-advanced-settings-edit"));
    EXPECT_TRUE(IsShown(ManagePage));
    // The chosen preset is still the current one, not k2, which was merely added and opened.
    EXPECT_EQ(manage.PresetId(), TeenId);
    EXPECT_EQ(Element(ManagePage, L"#manage-parental-control-preset-name")->GetText(), L"Teen (under 18)");
    EXPECT_TRUE(Element(ManagePage, L"#manage-parental-control-change-name")->IsDisabled());
}

TEST_F(ParentalControlAdvancedSettingsTest, TheSubmitLinkOpensTheMakersPageWithTheCampaignAndBothWaysBackLeadHome) {
    // The variable must be set before the click that builds the address, and the object holds it
    // until the test ends.
    const CorvaneTestSupport::ScopedEnvironment site("CORVANE_MAKER_SITE", "http://maker.test/");
    ShowSettings();
    ASSERT_TRUE(Click(AdvancedPage, L"#parental-control-advanced-settings-add-url-to-safelist"));
    ASSERT_EQ(shell_->opened.size(), 1u);
    // A search that may match only at position 0 is a test for the beginning. The value after
    // utm_source is left open here, and the fixed parameters behind it are checked next.
    EXPECT_EQ(shell_->opened[0].rfind("http://maker.test/submiturl.php?utm_source=", 0), 0u) << shell_->opened[0];
    EXPECT_NE(shell_->opened[0].find("&utm_medium=med0001&utm_campaign=cam00001"), std::string::npos);
    for (const wchar_t* button :
         {L"#parental-control-advanced-settings-back", L"#parental-control-advanced-settings-web-protection"}) {
        // Both buttons leave the settings page, so it is shown again for each.
        Section().ShowParentalControlAdvancedSettings();
        ASSERT_TRUE(Click(AdvancedPage, button));
        EXPECT_TRUE(IsShown(L"WebProtection"));
    }
}

}  // namespace
}  // namespace CorvaneDesktopTests
