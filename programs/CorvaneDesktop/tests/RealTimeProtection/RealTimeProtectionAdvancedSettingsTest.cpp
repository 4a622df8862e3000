// The real-time protection's advanced settings page, its view and its presenter, on the whole page tree against the
// fake service.

#include "RealTimeProtectionTestSupport.h"

#include "CorvaneDesktop/RealTimeProtection/RealTimeProtectionAdvancedSettingsPresenter.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "MarkupFrame/ISelectElement.h"
#include "RCF/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;
using CorvaneAntiMalwareEngine::ScanAction;

const wchar_t* const SettingsPage = L"RealTimeProtectionAdvancedSettings";
// The helpers below take only what follows this prefix: "deep-scan" with "-enabled" gives the
// control #real-time-protection-advanced-settings-deep-scan-enabled. The size box is another page
// with its own prefix, so SizeInput spells its id out.
const std::wstring SettingsPrefix = L"#real-time-protection-advanced-settings-";

// Plays both sides of the page: the tests script the service's replies, act through Click and
// Choose, and compare what was sent (Sent) with what is drawn (Setting, ListedAction). The two are
// checked apart because the fake service records a setter but reports no change by itself; a test
// that wants the report raises it with Emit.
class RealTimeProtectionAdvancedSettingsTest : public RealTimeProtectionPageTest {
  protected:
    // The section, then this page through the main page's link.
    void OpenPage() {
        // The page takes its values from reads made on connecting, so a test sets its own replies
        // before it calls OpenPage; set later, they show only after another read.
        ScriptRealTimeProtection(true, true, true);
        OpenSection();
        ASSERT_TRUE(PageTree::Click(L"RealTimeProtection", L"#real-time-protection-advanced-settings"));
        ASSERT_TRUE(IsShown(SettingsPage));
    }
    // Hides PageTree::Click, which is why that one is called with its class name here and in the
    // tests. The result is false when the control takes no click, as for a disabled one.
    bool Click(const std::wstring& suffix) { return PageTree::Click(SettingsPage, SettingsPrefix + suffix); }
    // Lists which of the four parts are drawn, such as "on enabled". The suffixes name the present
    // state, not the action: the "-enabled" control is the one shown while the setting is on, and
    // clicking it asks for off.
    std::string Setting(const std::wstring& setting) {
        return DrawnOf(SettingsPage, SettingsPrefix + setting, {L"on", L"off", L"enabled", L"disabled"});
    }
    std::int32_t ListedAction() {
        return Element(SettingsPage, SettingsPrefix + L"action")->AsSelect()->SelectedValue();
    }
    // The queue is run dry before returning, so the calls and the list can be checked at once. The
    // result tells whether the driver could make the choice, not whether the service accepted it.
    bool Choose(std::int32_t action) {
        const bool chosen = driver_->Select(Element(SettingsPage, SettingsPrefix + L"action"), action);
        RunUntilIdle();
        return chosen;
    }
    // The setters of the settings sent to the service, "<method> <value>".
    std::vector<std::string> Sent() {
        using M = IRpcRealTimeProtection::Method;
        // Most of these names are overloaded as getter and setter, so Of<void(bool)> picks the
        // setter's id; reads of the same settings are thereby left out of Sent. The limit needs no
        // such choice, as its getter has another name, FileSizeLimitEnabled.
        static const std::map<int, std::string> setters = {
            {M::ScanNetworkFiles::Of<void(bool)>::id, "ScanNetworkFiles"},
            {M::ScanArchivedFiles::Of<void(bool)>::id, "ScanArchivedFiles"},
            {M::ScanEmails::Of<void(bool)>::id, "ScanEmails"},
            {M::DeepScan::Of<void(bool)>::id, "DeepScan"},
            {M::SmartScan::Of<void(bool)>::id, "SmartScan"},
            {M::ScanBootSectors::Of<void(bool)>::id, "ScanBootSectors"},
            {M::EnableFileSizeLimit::id, "EnableFileSizeLimit"}};
        std::vector<std::string> sent;
        for (const FakeService::Record& record : fake_->Records()) {
            const auto setter = setters.find(record.methodId);
            // An id counts only if the record also belongs to this interface. The cast needs the
            // recorded arguments to be exactly one bool and throws otherwise, so a setter with
            // another argument, such as the one for the action, cannot simply be added to the map.
            if (record.Is<IRpcRealTimeProtection>(record.methodId) && setter != setters.end())
                sent.push_back(setter->second + " " +
                               (std::get<0>(std::any_cast<std::tuple<bool>>(record.arguments)) ? "true" : "false"));
        }
        return sent;
    }
    std::wstring SizeInput() {
        return Element(L"RealTimeProtectionFileSizeLimit", L"#real-time-protection-file-size-limit-input")->GetValue();
    }
};

TEST_F(RealTimeProtectionAdvancedSettingsTest, EveryNewConnectionReadsTheEightSettingsInOrderAndShowsThem) {
    fake_->Reply<IRpcRealTimeProtection::Method::ScanAction>(ScanAction::Delete);
    fake_->Reply<IRpcRealTimeProtection::Method::ScanArchivedFiles>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::DeepScan>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::ScanNetworkFiles>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::FileSizeLimitEnabled>(false);
    // Archived files, deep scan and network files were scripted on, while e-mails, smart scan and
    // boot sectors are expected off; a page that mixed up an on setting with an off one would show
    // it below.
    OpenPage();
    EXPECT_EQ(ListedAction(), ScanAction::Delete);
    EXPECT_EQ(Setting(L"scan-archived-files"), "on enabled");
    EXPECT_EQ(Setting(L"scan-emails"), "off disabled");
    EXPECT_EQ(Setting(L"deep-scan"), "on enabled");
    EXPECT_EQ(Setting(L"smart-scan"), "off disabled");
    EXPECT_EQ(Setting(L"scan-boot-sectors"), "off disabled");
    EXPECT_EQ(Setting(L"scan-network-files"), "on enabled");
    EXPECT_EQ(Setting(L"file-size-limit"), "off disabled");
    EXPECT_TRUE(Element(SettingsPage, SettingsPrefix + L"choose-file-size")->IsDisabled());

    // Changed while the old connection still stands, so the new values can reach the page only
    // through a fresh read.
    fake_->Reply<IRpcRealTimeProtection::Method::ScanAction>(ScanAction::QuarMove);
    fake_->Reply<IRpcRealTimeProtection::Method::DeepScan>(false);
    fake_->Reply<IRpcRealTimeProtection::Method::FileSizeLimitEnabled>(true);
    fake_->Stop();
    Ping();
    // Cleared after the Ping that met the stopped service and before the start, so that the
    // records hold the new connection's calls alone.
    fake_->ClearRecords();
    fake_->Start();
    Ping();
    using M = IRpcRealTimeProtection::Method;
    const std::vector<int> settingsOrder =
        Ids<M::ScanAction::Of<CorvaneAntiMalwareEngine::ScanAction::Enum()>, M::ScanArchivedFiles::Of<bool()>,
            M::ScanEmails::Of<bool()>, M::DeepScan::Of<bool()>, M::SmartScan::Of<bool()>,
            M::ScanBootSectors::Of<bool()>, M::ScanNetworkFiles::Of<bool()>, M::FileSizeLimitEnabled>();
    std::vector<int> getters = IdsCalled<IRpcRealTimeProtection>();
    const std::set<int> settings(settingsOrder.begin(), settingsOrder.end());
    // Other calls on the same interface are dropped, and the order of the rest is kept. A setting
    // read twice, left out or read out of turn therefore still fails the comparison.
    getters.erase(std::remove_if(getters.begin(), getters.end(), [&](int id) { return !settings.count(id); }),
                  getters.end());
    EXPECT_EQ(getters, settingsOrder);
    EXPECT_EQ(ListedAction(), ScanAction::QuarMove);
    EXPECT_EQ(Setting(L"deep-scan"), "off disabled");
    EXPECT_EQ(Setting(L"file-size-limit"), "on enabled");
    EXPECT_FALSE(Element(SettingsPage, SettingsPrefix + L"choose-file-size")->IsDisabled());
    // The service's own reports, one setting each.
    Emit<IRpcRealTimeProtectionSignal::Method::ScanBootSectors>(true);
    EXPECT_EQ(Setting(L"scan-boot-sectors"), "on enabled");
    Emit<IRpcRealTimeProtectionSignal::Method::ScanActionChanged>(ScanAction::Disinfect);
    EXPECT_EQ(ListedAction(), ScanAction::Disinfect);
    // One report moves two things: the limit's switch and the button that chooses the size, which
    // is of use only while the limit is on.
    Emit<IRpcRealTimeProtectionSignal::Method::FileSizeLimit>(false);
    EXPECT_EQ(Setting(L"file-size-limit"), "off disabled");
    EXPECT_TRUE(Element(SettingsPage, SettingsPrefix + L"choose-file-size")->IsDisabled());
}

TEST_F(RealTimeProtectionAdvancedSettingsTest, ASwitchSendsItsSetterAndChangesOnlyWithTheServicesReport) {
    fake_->Reply<IRpcRealTimeProtection::Method::ScanArchivedFiles>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::ScanEmails>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::DeepScan>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::SmartScan>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::ScanBootSectors>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::ScanNetworkFiles>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::FileSizeLimitEnabled>(true);
    // With all seven switches on, each can be clicked towards off in the loop below without a
    // report in between.
    OpenPage();
    const struct {
        const wchar_t* setting;
        const char* sent;
    } offs[] = {{L"scan-archived-files", "ScanArchivedFiles false"},
                {L"scan-emails", "ScanEmails false"},
                {L"deep-scan", "DeepScan false"},
                {L"smart-scan", "SmartScan false"},
                {L"scan-boot-sectors", "ScanBootSectors false"},
                {L"scan-network-files", "ScanNetworkFiles false"},
                {L"file-size-limit", "EnableFileSizeLimit false"}};
    for (const auto& row : offs) {
        SCOPED_TRACE(StringHelper::ToNarrow(row.setting));
        fake_->ClearRecords();
        ASSERT_TRUE(Click(std::wstring(row.setting) + L"-enabled"));
        EXPECT_EQ(Sent(), std::vector<std::string>{row.sent});
        // Still on after the click: the fake service has recorded the setter but reported nothing,
        // and the page must not run ahead of the service.
        EXPECT_EQ(Setting(row.setting), "on enabled");
        // Turning a setting off asks no question, not even for the two scans that ask before they
        // are turned on.
        EXPECT_EQ(ShownLightBox(), "none");
    }
    // Only four of the seven are reported off. Archived files and e-mails ask before they go on,
    // and the size limit needs a size first, so those have tests of their own.
    Emit<IRpcRealTimeProtectionSignal::Method::DeepScan>(false);
    Emit<IRpcRealTimeProtectionSignal::Method::SmartScan>(false);
    Emit<IRpcRealTimeProtectionSignal::Method::ScanBootSectors>(false);
    Emit<IRpcRealTimeProtectionSignal::Method::ScanNetworkFiles>(false);
    const struct {
        const wchar_t* setting;
        const char* sent;
    } ons[] = {{L"deep-scan", "DeepScan true"},
               {L"smart-scan", "SmartScan true"},
               {L"scan-boot-sectors", "ScanBootSectors true"},
               {L"scan-network-files", "ScanNetworkFiles true"}};
    for (const auto& row : ons) {
        SCOPED_TRACE(StringHelper::ToNarrow(row.setting));
        EXPECT_EQ(Setting(row.setting), "off disabled");
        fake_->ClearRecords();
        ASSERT_TRUE(Click(std::wstring(row.setting) + L"-disabled"));
        EXPECT_EQ(Sent(), std::vector<std::string>{row.sent});
        EXPECT_EQ(ShownLightBox(), "none");
    }
    // Back to the section's main page, by either way.
    for (const wchar_t* back : {L"back", L"real-time-protection"}) {
        ASSERT_TRUE(Click(back));
        EXPECT_TRUE(IsShown(L"RealTimeProtection"));
        // Opened again after each way back, so that the second way also starts from this page.
        ASSERT_TRUE(PageTree::Click(L"RealTimeProtection", L"#real-time-protection-advanced-settings"));
    }
}

TEST_F(RealTimeProtectionAdvancedSettingsTest, TheCostlyScansAskFirstAndOnlyTheirOwnConfirmationSwitchesThemOn) {
    OpenPage();
    const struct {
        const wchar_t* setting;
        const char* sent;
        const wchar_t* text;
    } rows[] = {
        {L"scan-archived-files", "ScanArchivedFiles true",
         L"Although Corvane offers the most advanced Real-Time Protection, we do not recommend that you turn on the "
         L"scan archived files feature while using an older computer. Enabling this feature WILL impact the speed of "
         L"your computer."},
        {L"scan-emails", "ScanEmails true",
         L"Although Corvane offers the most advanced Real-Time Protection, we do not recommend that you turn on the "
         L"scan emails feature while using an older computer. Enabling this feature WILL impact the speed of your "
         L"computer."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(StringHelper::ToNarrow(row.setting));
        fake_->ClearRecords();
        ASSERT_TRUE(Click(std::wstring(row.setting) + L"-disabled"));
        // The question alone must send nothing; the setter waits for the answer.
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(ShownLightBox(), "MessageBox");
        EXPECT_EQ(Element(L"MessageBox", L"#message-box-title")->GetText(), L"Warning!");
        EXPECT_EQ(MessageBoxText(), row.text);
        // The middle button must not be shown: this is a question with two answers, not a notice
        // to acknowledge.
        EXPECT_EQ(MessageBoxButtons(), "left right");
        EXPECT_EQ(Element(L"MessageBox", L"#message-box-left")->GetText(), L"Yes");
        EXPECT_EQ(Element(L"MessageBox", L"#message-box-right")->GetText(), L"Cancel");
        ASSERT_TRUE(PageTree::Click(L"MessageBox", L"#message-box-right"));
        EXPECT_EQ(ShownLightBox(), "none");
        EXPECT_TRUE(Sent().empty());

        // Asked a second time after Cancel, which shows that the refusal is not remembered and
        // leaves the switch usable.
        ASSERT_TRUE(Click(std::wstring(row.setting) + L"-disabled"));
        ASSERT_TRUE(PageTree::Click(L"MessageBox", L"#message-box-left"));
        EXPECT_EQ(ShownLightBox(), "none");
        EXPECT_EQ(Sent(), std::vector<std::string>{row.sent});
        // Confirmed and sent, yet drawn off, since no report has come from the service.
        EXPECT_EQ(Setting(row.setting), "off disabled");
    }
    // Another page's question: its "Yes" is not this page's.
    fake_->ClearRecords();
    auto& box = Page<CorvaneDesktop::View::IMessageBox>(L"MessageBox");
    // The message box is shared between pages, and the action type tells whose question it
    // carries. If this page answered to the left button alone, agreeing to delete reports would
    // switch on a scan.
    box.SetActionType(CorvaneDesktop::View::IMessageBox::ActionType::DeleteAllScanReports);
    box.ShowButton(CorvaneDesktop::View::IMessageBox::Left);
    Window().ShowMessageBox();
    RunUntilIdle();
    ASSERT_TRUE(PageTree::Click(L"MessageBox", L"#message-box-left"));
    EXPECT_TRUE(Sent().empty());
}

// For a user who is no administrator, each setting's switch offers only the way its row lets that user take, and
// says who may of the other: a scan that is on is not to be turned off (AdministratorIf(SwitchesOff)), one that is
// off may be turned on; smart scan is an administrator's either way (Administrator); the file size limit, off, is not
// to be switched on (AdministratorIf(SwitchesOn)), and its size is not to be chosen; of the actions on a detection
// only those that take the file away (AdministratorIf(LeavesDetections)). A refused way sends nothing.
TEST_F(RealTimeProtectionAdvancedSettingsTest, AUserWhoIsNoAdministratorIsOfferedOnlyTheWaysTheRowsLetThemTake) {
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(false);
    fake_->Reply<IRpcRealTimeProtection::Method::ScanAction>(ScanAction::QuarMove);
    // Of<bool()> scripts the getter's overload, leaving the setter of the same name alone.
    fake_->Reply<IRpcRealTimeProtection::Method::DeepScan::Of<bool()>>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::ScanBootSectors::Of<bool()>>(false);
    fake_->Reply<IRpcRealTimeProtection::Method::SmartScan::Of<bool()>>(false);
    fake_->Reply<IRpcRealTimeProtection::Method::FileSizeLimitEnabled>(false);
    OpenPage();
    const auto control = [this](const std::wstring& suffix) { return Element(SettingsPage, SettingsPrefix + suffix); };
    const struct {
        const wchar_t* setting;
        const wchar_t* way;   // the control the switch shows
        const wchar_t* line;  // null: offered
    } rows[] = {
        {L"deep-scan", L"deep-scan-enabled",
         L"Only an administrator of this computer can turn off deep scan on access."},
        {L"scan-boot-sectors", L"scan-boot-sectors-disabled", nullptr},
        {L"smart-scan", L"smart-scan-disabled",
         L"Only an administrator of this computer can turn on smart scan on access."},
        {L"file-size-limit", L"file-size-limit-disabled",
         L"Only an administrator of this computer can leave files over a size unscanned on access."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(StringHelper::ToNarrow(row.setting));
        const auto line = control(std::wstring(row.setting) + L"-administrator-only");
        // A null line stands for an offered way: control enabled and explanation hidden. A text
        // stands for a refused one: control disabled and explanation shown. Both are compared with
        // the same condition, so they cannot drift apart.
        EXPECT_EQ(control(row.way)->IsDisabled(), row.line != nullptr);
        EXPECT_EQ(line->HasAttribute("hidden"), row.line == nullptr);
        if (row.line) {
            EXPECT_EQ(line->GetText(), row.line);
        }
    }
    EXPECT_TRUE(control(L"choose-file-size")->IsDisabled());
    fake_->ClearRecords();
    EXPECT_FALSE(Click(L"deep-scan-enabled"));
    EXPECT_TRUE(Click(L"scan-boot-sectors-disabled"));
    // Both clicks fall after the same ClearRecords, so this single entry also proves that the
    // refused deep scan click sent nothing.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"ScanBootSectors true"}));

    // The values of the disabled options are joined without a separator, so "3" means that one
    // option is refused; a second would lengthen the string.
    std::string refused;
    const auto options = control(L"action")->QuerySelectorAll(L"option");
    while (const auto option = options->Next())
        if (option->IsDisabled()) refused += StringHelper::ToNarrow(option->GetAttribute("value"));
    EXPECT_EQ(refused, "3") << "disinfection leaves the detection";
    EXPECT_EQ(control(L"action-administrator-only")->GetText(),
              L"Only an administrator of this computer can choose an action that leaves a detected file where it is.");
    using SetAction = IRpcRealTimeProtection::Method::ScanAction::Of<void(ScanAction::Enum)>;
    // Chosen all the same (as a page's script could): nothing is sent, and the list shows the service's action.
    Choose(ScanAction::Disinfect);
    EXPECT_EQ(CountCalls<SetAction>(), 0u);
    EXPECT_EQ(ListedAction(), ScanAction::QuarMove);
    ASSERT_TRUE(Choose(ScanAction::Delete));
    // Holds Delete alone, as the records were last cleared before the refused choice: a late call
    // for Disinfect would show up here too.
    EXPECT_EQ(ArgumentsOf<SetAction>(), (std::vector<std::tuple<ScanAction::Enum>>{{ScanAction::Delete}}));
}

// The line says who may of the way the switch offers now: the service's reports move it with the switch, and the
// size's button, an administrator's by its own row, stays refused while the limit is on.
TEST_F(RealTimeProtectionAdvancedSettingsTest, TheRefusalLineFollowsTheWayTheSwitchOffersAfterTheServicesReport) {
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(false);
    fake_->Reply<IRpcRealTimeProtection::Method::DeepScan::Of<bool()>>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::FileSizeLimitEnabled>(false);
    OpenPage();
    const auto control = [this](const std::wstring& suffix) { return Element(SettingsPage, SettingsPrefix + suffix); };
    const auto line = control(L"deep-scan-administrator-only");
    // Deep scan starts on, so the way offered is off, which this user may not take. Without this
    // starting point the hidden line after the report would prove nothing.
    ASSERT_FALSE(line->HasAttribute("hidden"));
    Emit<IRpcRealTimeProtectionSignal::Method::DeepScan>(false);
    EXPECT_EQ(Setting(L"deep-scan"), "off disabled");
    EXPECT_TRUE(line->HasAttribute("hidden"));
    EXPECT_FALSE(control(L"deep-scan-disabled")->IsDisabled());
    Emit<IRpcRealTimeProtectionSignal::Method::DeepScan>(true);
    EXPECT_FALSE(line->HasAttribute("hidden"));
    EXPECT_EQ(line->GetText(), L"Only an administrator of this computer can turn off deep scan on access.");
    EXPECT_TRUE(control(L"deep-scan-enabled")->IsDisabled());

    // Switched on by an administrator: this user may switch it off, and still not choose the size.
    Emit<IRpcRealTimeProtectionSignal::Method::FileSizeLimit>(true);
    EXPECT_EQ(Setting(L"file-size-limit"), "on enabled");
    EXPECT_FALSE(control(L"file-size-limit-enabled")->IsDisabled());
    EXPECT_TRUE(control(L"file-size-limit-administrator-only")->HasAttribute("hidden"));
    EXPECT_TRUE(control(L"choose-file-size")->IsDisabled());
    EXPECT_FALSE(control(L"choose-file-size-administrator-only")->HasAttribute("hidden"));
}

TEST_F(RealTimeProtectionAdvancedSettingsTest, BytesAreShownAsWholeMegabytes) {
    // The division by 1048576 drops the remainder: 1048575 gives 0, and 1572864, one and a half
    // megabytes, gives 1. The last row is the largest 64-bit value, whose result is one below 2 to
    // the power of 44, so nothing may be added before dividing to round up.
    const struct {
        std::uint64_t bytes;
        const wchar_t* text;
    } rows[] = {{0, L"0"},       {1048575, L"0"},   {1048576, L"1"},
                {1572864, L"1"}, {10485760, L"10"}, {18446744073709551615ull, L"17592186044415"}};
    for (const auto& row : rows)
        EXPECT_EQ(CorvaneDesktop::Presenter::RealTimeProtectionAdvancedSettings::ConvertMaxFileSize(row.bytes),
                  row.text)
            << row.bytes;
}

TEST_F(RealTimeProtectionAdvancedSettingsTest, TheLimitIsSwitchedOnOnlyWithASizeAndTheSizeIsChosenInTheLightBox) {
    std::uint64_t size = 0;
    // The reply reads the variable at each call, so assigning size is enough to change what the
    // service answers next.
    fake_->On<IRpcRealTimeProtection::Method::MaxFileSize::Of<std::uint64_t()>>([&] { return size; });
    OpenPage();
    // No size yet: the box asks for one and the limit stays off.
    fake_->ClearRecords();
    ASSERT_TRUE(Click(L"file-size-limit-disabled"));
    EXPECT_EQ(ShownLightBox(), "RealTimeProtectionFileSizeLimit");
    EXPECT_EQ(SizeInput(), L"0");
    EXPECT_TRUE(Sent().empty());
    // Closed by hand, so that "none" after the next click means the box was not opened again.
    Window().HideRealTimeProtectionFileSizeLimit();

    // 5 MB: the same click as before now finds a size above 0 and sends the setter without opening
    // the box.
    size = 5242880;
    ASSERT_TRUE(Click(L"file-size-limit-disabled"));
    EXPECT_EQ(Sent(), std::vector<std::string>{"EnableFileSizeLimit true"});
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(Setting(L"file-size-limit"), "off disabled");

    // The size's button is disabled while the limit is drawn off, so the report has to come before
    // the click on it.
    Emit<IRpcRealTimeProtectionSignal::Method::FileSizeLimit>(true);
    // Changed after the page was opened: the box must show 20971520 / 1048576 = 20, so it has to
    // ask for the size when it opens and not reuse the 5 MB seen before.
    size = 20971520;
    ASSERT_TRUE(Click(L"choose-file-size"));
    EXPECT_EQ(ShownLightBox(), "RealTimeProtectionFileSizeLimit");
    EXPECT_EQ(SizeInput(), L"20");
}

TEST_F(RealTimeProtectionAdvancedSettingsTest, AnActionChosenWhileThePinWaitsShowsTheServicesActionUntilItIsApplied) {
    bool pin = true;
    // Answered from the variable, so the second half of the test can turn the PIN off without
    // opening the page again.
    fake_->On<IRpcPinCode::Method::Enabled>([&] { return pin; });
    fake_->Reply<IRpcPinCode::Method::PinCodeConfirmed>(false);
    fake_->Reply<IRpcRealTimeProtection::Method::ScanAction>(ScanAction::QuarMove);
    OpenPage();
    ASSERT_EQ(ListedAction(), ScanAction::QuarMove);
    fake_->ClearRecords();
    ASSERT_TRUE(Choose(ScanAction::Delete));
    // The list back first, then the choice sent as the list gave it.
    using M = IRpcRealTimeProtection::Method;
    using SetAction = M::ScanAction::Of<void(CorvaneAntiMalwareEngine::ScanAction::Enum)>;
    using GetAction = M::ScanAction::Of<CorvaneAntiMalwareEngine::ScanAction::Enum()>;
    std::vector<int> ids = IdsCalled<IRpcRealTimeProtection>();
    // The getter comes first because the list has already moved to the user's choice and is put
    // back to the service's action; the setter must still carry Delete, not the value the list was
    // reset to.
    EXPECT_EQ(ids, (Ids<GetAction, SetAction>()));
    EXPECT_EQ((ArgumentsOf<
                  IRpcRealTimeProtection::Method::ScanAction::Of<void(CorvaneAntiMalwareEngine::ScanAction::Enum)>>()),
              (std::vector<std::tuple<ScanAction::Enum>>{std::make_tuple(ScanAction::Delete)}));
    // The fake service still answers QuarMove, so the list stays there until the report below
    // names Delete.
    EXPECT_EQ(ListedAction(), ScanAction::QuarMove);
    Emit<IRpcRealTimeProtectionSignal::Method::ScanActionChanged>(ScanAction::Delete);
    EXPECT_EQ(ListedAction(), ScanAction::Delete);

    pin = false;
    fake_->ClearRecords();
    ASSERT_TRUE(Choose(ScanAction::Disinfect));
    // Without a PIN there is nothing to wait for: only the setter is called, and the list keeps
    // the choice without a read or a report.
    EXPECT_EQ(IdsCalled<IRpcRealTimeProtection>(), Ids<SetAction>());
    EXPECT_EQ(ListedAction(), ScanAction::Disinfect);
}

TEST_F(RealTimeProtectionAdvancedSettingsTest, ARefusedOrFailedActionPutsTheServicesActionBackInTheList) {
    fake_->Reply<IRpcRealTimeProtection::Method::ScanAction>(ScanAction::QuarMove);
    OpenPage();
    const struct {
        int error;
        const char* box;
        // The log level expected for the failure: a denied access is logged at a lower one than
        // the other error, though both open the message box.
        std::uint32_t level;
    } rows[] = {{RCF::RcfError_AccessDenied, "MessageBox", 3000},
                {RCF::RcfError_FeatureNotAvailable, "MessageBox", 4000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.error);
        // Only the setter's overload fails; the getter goes on answering QuarMove, which is what
        // the page needs to restore the list. The error number in the text sets each row's log
        // entry apart from the other's.
        fake_->Fail<IRpcRealTimeProtection::Method::ScanAction::Of<void(CorvaneAntiMalwareEngine::ScanAction::Enum)>>(
            row.error, "action " + std::to_string(row.error));
        fake_->ClearRecords();
        ASSERT_TRUE(Choose(ScanAction::Disinfect));
        using M = IRpcRealTimeProtection::Method;
        // The reverse of the order under a waiting PIN: the setter is tried first, and the
        // service's action is read back only once it has failed.
        EXPECT_EQ(IdsCalled<IRpcRealTimeProtection>(),
                  (Ids<M::ScanAction::Of<void(CorvaneAntiMalwareEngine::ScanAction::Enum)>,
                       M::ScanAction::Of<CorvaneAntiMalwareEngine::ScanAction::Enum()>>()));
        EXPECT_EQ(ListedAction(), ScanAction::QuarMove);
        EXPECT_EQ(ShownLightBox(), row.box);
        EXPECT_EQ(logger_->Count(row.level, L"action " + std::to_wstring(row.error)), 1u);
        // Closed so that the next row's message box is its own and not one left over from this
        // row.
        Window().HideAllLightBoxes();
    }
}

}  // namespace
}  // namespace CorvaneDesktopTests
