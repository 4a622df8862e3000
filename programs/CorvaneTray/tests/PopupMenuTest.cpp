// The icon's menu: what it shows in each situation of the service, what its clicks send, and the PIN requests.

#include "NotificationTestSupport.h"
#include "TrayTestSupport.h"

#include "CorvaneTray/Menu/PopupMenuPresenter.h"
#include "MarkupFrame/IElementList.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "PlatformShell/Shell.h"
#include "StringHelper/StringHelper.h"

#include <cerrno>
#include <memory>

#include <unistd.h>

namespace CorvaneTrayTests {
namespace {

using namespace std::chrono_literals;
using CorvaneServiceKernel::IRpcApplication;
using CorvaneServiceKernel::IRpcEmailProtection;
using CorvaneServiceKernel::IRpcGamingMode;
using CorvaneServiceKernel::IRpcNetworkProtection;
using CorvaneServiceKernel::IRpcPinCode;
using CorvaneServiceKernel::IRpcRealTimeProtection;
using CorvaneServiceKernel::IRpcScanner;
using CorvaneServiceKernel::IRpcWebProtection;

// The helpers look the element up on every call instead of keeping it, so a check after a signal
// reads the page as it is then.
class PopupMenuTest : public TrayTest {
  protected:
    // Returns the attribute's text rather than a bool, so a test can tell an exact "true" from
    // another spelling.
    std::wstring Enable(const std::wstring& selector) { return MenuItem(selector)->GetAttribute("enable"); }
    bool Disabled(const std::wstring& selector) { return MenuItem(selector)->IsDisabled(); }
    // Goes by the presence of the hidden attribute alone: even an empty value counts as hidden.
    bool Visible(const std::wstring& selector) { return !MenuItem(selector)->HasAttribute("hidden"); }
};

// The order is part of the tests: they pick switches by index, 0 for real-time protection, 3 for
// web protection, 4 for gaming mode. Put a new switch at the end, or the indexes and the table of
// expected rows shift.
const std::vector<std::wstring> Switches = {L"#popup-menu-realtime-protection", L"#popup-menu-email-protection",
                                            L"#popup-menu-network-protection", L"#popup-menu-web-protection",
                                            L"#popup-menu-gaming-mode"};

TEST_F(PopupMenuTest, ThePageLoadsWithoutErrorsAndEachSelectorFindsOneElementWithAMenuRole) {
    Open();
    EXPECT_TRUE(driver_->TakeProblems().empty());
    const std::vector<std::wstring> selectors = {L"#popup-menu",
                                                 L"#popup-menu-open-application",
                                                 L"#popup-menu-realtime-protection",
                                                 L"#popup-menu-email-protection",
                                                 L"#popup-menu-network-protection",
                                                 L"#popup-menu-web-protection",
                                                 L"#popup-menu-gaming-mode",
                                                 L"#popup-menu-quick-scan",
                                                 L"#popup-menu-start-service",
                                                 L"#popup-menu-stop-service"};
    const auto document = driver_->FindPage(L"PopupMenu.htm");
    // Stops the test here, because the loop below dereferences the document.
    ASSERT_TRUE(document);
    for (const std::wstring& selector : selectors) {
        const auto found = document->QuerySelectorAll(selector);
        ASSERT_TRUE(found);
        // A count of 0 means the id is gone, a count of 2 that it was given twice. Either fails,
        // with the selector in the message.
        EXPECT_EQ(found->Count(), 1u) << StringHelper::ToNarrow(selector);
    }
    EXPECT_EQ(MenuItem(L"#popup-menu")->GetAttribute("role"), L"menu");
    for (const std::wstring& selector : Switches)
        EXPECT_EQ(MenuItem(selector)->GetAttribute("role"), L"menuitemcheckbox") << StringHelper::ToNarrow(selector);
    EXPECT_EQ(MenuItem(L"#popup-menu-quick-scan")->GetAttribute("role"), L"menuitem");
}

// The situations: module missing, module off, module on; and the service unreachable.
TEST_F(PopupMenuTest, EachSwitchShowsTheServicesSettingAndIsUsableOnlyWithItsModule) {
    // The replies are set before Open, because the first checks follow it with no signal in
    // between that could announce a change.
    fake_->Reply<IRpcRealTimeProtection::Method::Initialized>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::Enabled>(true);
    fake_->Reply<IRpcEmailProtection::Method::Initialized>(true);
    fake_->Reply<IRpcEmailProtection::Method::Enabled>(false);
    // Module missing but setting on: this pair shows that the two are independent. The switch must
    // still read "true" and yet be disabled.
    fake_->Reply<IRpcNetworkProtection::Method::Initialized>(false);
    fake_->Reply<IRpcNetworkProtection::Method::Enabled>(true);
    fake_->Reply<IRpcWebProtection::Method::Initialized>(true);
    fake_->Reply<IRpcWebProtection::Method::Enabled>(true);
    // No Enabled reply is set for gaming mode; the table below expects it to read "false".
    fake_->Reply<IRpcGamingMode::Method::Initialized>(false);
    fake_->Reply<IRpcScanner::Method::Initialized>(true);
    fake_->Reply<IRpcScanner::Method::CurrentState>(CorvaneScanner::State::Enum(0));
    Open();
    struct Row {
        std::wstring selector;
        std::wstring enable;
        bool disabled;
    };
    // Expected text and disabled state by switch. Email protection has its module and is off, so
    // "false" and usable; network protection is on without its module, so "true" and disabled.
    const Row rows[] = {{Switches[0], L"true", false},
                        {Switches[1], L"false", false},
                        {Switches[2], L"true", true},
                        {Switches[3], L"true", false},
                        {Switches[4], L"false", true}};
    for (const Row& row : rows) {
        EXPECT_EQ(Enable(row.selector), row.enable) << StringHelper::ToNarrow(row.selector);
        EXPECT_EQ(Disabled(row.selector), row.disabled) << StringHelper::ToNarrow(row.selector);
        // The check mark a panel shows is the same state.
        EXPECT_EQ(MenuItem(row.selector)->IsChecked(), row.enable == L"true");
    }
    EXPECT_FALSE(Disabled(L"#popup-menu-quick-scan"));
    EXPECT_EQ(MenuItem(L"#popup-menu-quick-scan")->GetText(), L"Quick Scan");
    EXPECT_EQ(MenuItem(L"#popup-menu")->GetAttribute("service-started"), L"1");
    // Start and stop exclude each other: one is hidden whenever the other is shown, and they swap
    // after the service stops below.
    EXPECT_FALSE(Visible(L"#popup-menu-start-service"));
    EXPECT_TRUE(Visible(L"#popup-menu-stop-service"));

    fake_->Stop();
    Ping();
    // The settings read earlier must not linger: indexes 0, 2 and 3 fall from "true" to "false",
    // and index 1, off but usable until now, becomes disabled. Index 4 was already both off and
    // disabled.
    for (const std::wstring& selector : Switches) {
        EXPECT_EQ(Enable(selector), L"false") << StringHelper::ToNarrow(selector);
        EXPECT_TRUE(Disabled(selector)) << StringHelper::ToNarrow(selector);
    }
    EXPECT_TRUE(Disabled(L"#popup-menu-quick-scan"));
    EXPECT_EQ(MenuItem(L"#popup-menu-quick-scan")->GetText(), L"Quick Scan");
    EXPECT_EQ(MenuItem(L"#popup-menu")->GetAttribute("service-started"), L"0");
    EXPECT_TRUE(Visible(L"#popup-menu-start-service"));
    EXPECT_FALSE(Visible(L"#popup-menu-stop-service"));
    // While the service is away a switch's click sends nothing.
    fake_->ClearRecords();
    // Click's result is left unchecked; what counts is that the records, emptied just before, stay
    // empty.
    Click(Switches[0]);
    EXPECT_TRUE(fake_->Records().empty());
}

TEST_F(PopupMenuTest, TheQuickScanTextFollowsTheScannersState) {
    fake_->Reply<IRpcScanner::Method::Initialized>(true);
    Open();
    // Pairs of state number and expected text. The last, 9, lies beyond the six before it and must
    // read like state 0 instead of leaving the text empty or stale.
    const std::pair<int, std::wstring> states[] = {{0, L"Quick Scan"},      {1, L"Scanning..."}, {2, L"Scan Paused"},
                                                   {3, L"See Scan Result"}, {4, L"Cleaning..."}, {5, L"Clean Paused"},
                                                   {9, L"Quick Scan"}};
    for (const auto& state : states) {
        // The reply has to be in place before the signal. ScanDone carries a number but no state,
        // so the new text can only come from asking the service for CurrentState.
        fake_->Reply<IRpcScanner::Method::CurrentState>(CorvaneScanner::State::Enum(state.first));
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t{1});
        EXPECT_EQ(MenuItem(L"#popup-menu-quick-scan")->GetText(), state.second) << state.first;
    }
}

TEST_F(PopupMenuTest, ASwitchClickSendsTheNegationAndTheSwitchChangesOnlyWithTheServicesNotification) {
    fake_->Reply<IRpcRealTimeProtection::Method::Initialized>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::Enabled>(true);
    // Only the module is announced for gaming mode, no setting, so its switch starts as off and
    // its click is expected to send true.
    fake_->Reply<IRpcGamingMode::Method::Initialized>(true);
    Open();
    ASSERT_TRUE(Click(Switches[0]));
    ASSERT_TRUE(Click(Switches[4]));
    // The click sends the opposite of what the switch shows: real-time protection reads "true" and
    // sends false, gaming mode reads as off and sends true.
    EXPECT_EQ((CallArguments<IRpcRealTimeProtection::Method::Enable>()), (std::vector<std::tuple<bool>>{{false}}));
    EXPECT_EQ((CallArguments<IRpcGamingMode::Method::Enable>()), (std::vector<std::tuple<bool>>{{true}}));
    // The service has accepted the call, yet the switch still reads "true": a click does not flip
    // it in advance.
    EXPECT_EQ(Enable(Switches[0]), L"true");
    // The reply is changed along with the signal, so the service's answer and its notification
    // agree whichever of them the menu goes by.
    fake_->Reply<IRpcRealTimeProtection::Method::Enabled>(false);
    Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::Enabled>(false);
    EXPECT_EQ(Enable(Switches[0]), L"false");
}

TEST_F(PopupMenuTest, AnEnableTextOtherThanExactlyTrueCountsAsOff) {
    fake_->Reply<IRpcWebProtection::Method::Initialized>(true);
    Open();
    // Writes to the page directly, past the service. The comparison is case-sensitive, so "True"
    // is not on and its negation is true; a comparison that ignored case would send false here.
    MenuItem(Switches[3])->SetAttribute("enable", L"True");
    ASSERT_TRUE(Click(Switches[3]));
    EXPECT_EQ((CallArguments<IRpcWebProtection::Method::Enable>()), (std::vector<std::tuple<bool>>{{true}}));
}

TEST_F(PopupMenuTest, QuickScanStartsAScanWhenIdleAndOpensTheScanPageOtherwise) {
    fake_->Reply<IRpcScanner::Method::Initialized>(true);
    Open();
    // No CurrentState has been set at this point, and the menu is expected to take that as idle
    // and start a scan.
    ASSERT_TRUE(Click(L"#popup-menu-quick-scan"));
    const auto started =
        CallArguments<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>();
    // Stops on a wrong count, since the next lines read the first element.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(std::get<0>(started[0]), CorvaneCommon::ScanType::Quick);
    // The second argument is the process id of the caller. The menu runs inside the test program
    // here, so it is the test's own.
    EXPECT_EQ(std::get<1>(started[0]), static_cast<std::uint32_t>(::getpid()));

    // No signal follows this reply, so the second click has to go by the service's state and not
    // by a change announced to the menu.
    fake_->Reply<IRpcScanner::Method::CurrentState>(CorvaneScanner::State::Enum(1));
    ASSERT_TRUE(Click(L"#popup-menu-quick-scan"));
    // Still 1, the call from the first click: the second one started no scan.
    EXPECT_EQ(CountCalls<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(),
              1u);
    // Opening the scan page takes two steps, both checked: the desktop is started with
    // --show-scan, and the service is asked to show the Scan page.
    EXPECT_EQ(DesktopStarts(1, 20s), (std::vector<std::string>{"start:--show-scan"}));
    EXPECT_EQ((CallArguments<IRpcApplication::Method::ShowPage>()),
              (std::vector<std::tuple<CorvaneServiceKernel::Page::Enum>>{{CorvaneServiceKernel::Page::Scan}}));
}

TEST_F(PopupMenuTest, AScanStartedElsewhereChangesTheTextAndAsksForTheScanPage) {
    fake_->Reply<IRpcScanner::Method::Initialized>(true);
    Open();
    // Set before ScanStarted is emitted, because the signal brings the scan's mode and type but
    // not the state the text is made from.
    fake_->Reply<IRpcScanner::Method::CurrentState>(CorvaneScanner::State::Enum(1));
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStarted>(CorvaneCommon::ScanMode::Enum(0),
                                                                       CorvaneCommon::ScanType::Quick);
    EXPECT_EQ(MenuItem(L"#popup-menu-quick-scan")->GetText(), L"Scanning...");
    // Nothing was clicked: the signal alone asks for the page, and exactly once.
    EXPECT_EQ(CountCalls<IRpcApplication::Method::ShowPage>(), 1u);
}

TEST_F(PopupMenuTest, APinRequestAndARefusedPinOpenTheDesktopOnItsPinPage) {
    Open();
    // Three signals, two starts expected: the request and the confirmation with false open the
    // desktop, the confirmation with true does not.
    Emit<CorvaneServiceKernel::IRpcPinCodeSignal::Method::PinCodeRequested>();
    Emit<CorvaneServiceKernel::IRpcPinCodeSignal::Method::PinCodeConfirmed>(true);
    Emit<CorvaneServiceKernel::IRpcPinCodeSignal::Method::PinCodeConfirmed>(false);
    // The outer parentheses around the expected vector are needed: without them the comma inside
    // its braces would split the macro's argument.
    EXPECT_EQ(DesktopStarts(2, 20s),
              (std::vector<std::string>{"start:--pin-code-request", "start:--pin-code-request"}));
    // Asks for a third start that must not come, so this wait is expected to run out; hence the
    // 300 ms instead of 20 s.
    EXPECT_EQ(DesktopStarts(3, 300ms).size(), 2u);
    EXPECT_EQ(logger_->Count(2000, L"Pin code request"), 2u);
}

TEST_F(PopupMenuTest, ARefusedStopIsLoggedAndChangesNothing) {
    Open();
    // Set after Open, so that the failure is met by the click's call. The second "refused" in the
    // log text below is this message.
    fake_->Fail<IRpcApplication::Method::StopService>(RCF::RcfError_AccessDenied, "refused");
    ASSERT_TRUE(Click(L"#popup-menu-stop-service"));
    EXPECT_EQ(CountCalls<IRpcApplication::Method::StopService>(), 1u);
    EXPECT_EQ(logger_->Count(3000, L"refused: refused"), 1u);
    // A refusal belongs to level 3000 only. Level 4000 is where a failure for another reason is
    // expected, as the notification test for switches and stop checks.
    EXPECT_EQ(logger_->Count(4000, L""), 0u);
    EXPECT_EQ(MenuItem(L"#popup-menu")->GetAttribute("service-started"), L"1");
    // Still reachable: the active icon or its attention form (this fake service has never scanned).
    EXPECT_NE(Icon().iconId, CorvaneTray::View::ITray::DisabledIcon);
}

// Stopping the service is an administrator's, by its row: another user's menu offers it disabled, its label saying
// who may; an administrator's offers it as it is.
TEST_F(PopupMenuTest, AUserWhoIsNoAdministratorIsNotOfferedStopService) {
    // Must be set before Open: the label and the disabled state are checked right after it, with
    // no signal that would make the menu ask again.
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(false);
    Open();
    EXPECT_TRUE(Disabled(L"#popup-menu-stop-service"));
    EXPECT_EQ(MenuItem(L"#popup-menu-stop-service")->GetText(),
              L"Stop service (only an administrator of this computer can)");
    // The state is given twice, as the item's own disabled state and as this attribute, and the
    // two have to agree.
    EXPECT_EQ(MenuItem(L"#popup-menu-stop-service")->GetAttribute("aria-disabled"), L"true");
}

// A switch's way that the user's standing refuses, by its row, is not offered: for a user who is no administrator a
// protection that is on cannot be turned off (AdministratorIf(SwitchesOff)) and gaming mode that is off cannot be
// turned on (AdministratorIf(SwitchesOn)), each disabled with its label saying who may and which way; a protection
// that is off is offered, to be turned on. (An administrator's menu offers each, as the test above shows.)
TEST_F(PopupMenuTest, AUserWhoIsNoAdministratorIsOfferedNoSwitchWayTheServiceWouldRefuse) {
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(false);
    fake_->Reply<IRpcRealTimeProtection::Method::Initialized>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::Enabled>(true);
    fake_->Reply<IRpcWebProtection::Method::Initialized>(true);
    fake_->Reply<IRpcWebProtection::Method::Enabled>(false);
    fake_->Reply<IRpcGamingMode::Method::Initialized>(true);
    fake_->Reply<IRpcGamingMode::Method::Enabled>(false);
    Open();
    EXPECT_EQ(MenuItem(Switches[0])->GetText(),
              L"Real-time protection (only an administrator of this computer can turn it off)");
    EXPECT_TRUE(Disabled(Switches[0]));
    EXPECT_EQ(MenuItem(Switches[0])->GetAttribute("aria-disabled"), L"true");
    EXPECT_EQ(MenuItem(Switches[3])->GetText(), L"Web protection");
    EXPECT_FALSE(Disabled(Switches[3])) << "turning web protection on is everyone's";
    EXPECT_EQ(MenuItem(Switches[4])->GetText(), L"Gaming mode (only an administrator of this computer can turn it on)");
    EXPECT_TRUE(Disabled(Switches[4]));
    // The disabled item is tested from both ends: Click reports that it was not taken, and further
    // down the count of Enable calls for real-time protection is 0.
    EXPECT_FALSE(Click(Switches[0])) << "a disabled item takes no click";
    EXPECT_TRUE(Click(Switches[3]));
    EXPECT_EQ((CallArguments<IRpcWebProtection::Method::Enable>()), (std::vector<std::tuple<bool>>{{true}}));
    EXPECT_EQ(CountCalls<IRpcRealTimeProtection::Method::Enable>(), 0u);
    // Once web protection is on, turning it off is refused in its turn.
    fake_->Reply<IRpcWebProtection::Method::Enabled>(true);
    // The offered direction depends on the current setting, so the signal must renew the label and
    // the disabled state, not just the check mark. Web protection goes from usable under its plain
    // label to disabled under the longer one.
    Emit<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::Enabled>(true);
    EXPECT_EQ(MenuItem(Switches[3])->GetText(),
              L"Web protection (only an administrator of this computer can turn it off)");
    EXPECT_TRUE(Disabled(Switches[3]));
}

TEST_F(PopupMenuTest, ARefusedSwitchOffIsLoggedAndTheSwitchStaysOn) {
    fake_->Reply<IRpcRealTimeProtection::Method::Initialized>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::Enabled>(true);
    Open();
    fake_->Fail<IRpcRealTimeProtection::Method::Enable>(RCF::RcfError_AccessDenied, "refused");
    ASSERT_TRUE(Click(Switches[0]));
    EXPECT_EQ((CallArguments<IRpcRealTimeProtection::Method::Enable>()), (std::vector<std::tuple<bool>>{{false}}));
    EXPECT_EQ(logger_->Count(3000, L"refused: refused"), 1u);
    EXPECT_EQ(logger_->Count(4000, L""), 0u);
    // As a click does not change the switch in advance, a refused call leaves nothing to undo:
    // attribute and check mark still say on.
    EXPECT_EQ(Enable(Switches[0]), L"true");
    EXPECT_TRUE(MenuItem(Switches[0])->IsChecked());
    // A refused call does not disable the switch; it can be clicked again.
    EXPECT_FALSE(Disabled(Switches[0]));
}

// The menu on a private bus with the tests' notification server: what a click did not do is told there.
class PopupMenuNotificationTest : public NotificationTest {
  protected:
    // "summary | body" of every notification the server was sent, waiting for `count`.
    std::vector<std::string> Told(std::size_t count) {
        std::vector<std::string> told;
        // The list holds everything sent since the test began, not just what is new, so callers
        // pass a running total: 1, then 2, then 3 plus the row.
        for (const auto& notification : Notifications(count))
            told.push_back(notification.summary + " | " + notification.body);
        return told;
    }
};

// A quick scan the service turns down is told with the service's reason, as the desktop tells it; a start that
// fails otherwise is told too, one that waits its turn as waiting, and none opens the scan page.
TEST_F(PopupMenuNotificationTest, AQuickScanTheServiceTurnsDownIsToldWithWhy) {
    using StartScanner = IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>;
    fake_->Reply<IRpcScanner::Method::Initialized>(true);
    Open();
    fake_->Fail<StartScanner>(RCF::RcfError_UserException, "a scan is running");
    ASSERT_TRUE(Click(L"#popup-menu-quick-scan"));
    EXPECT_EQ(CountCalls<StartScanner>(), 1u);
    // The service's words are made into a sentence: "a scan is running" gets a capital and a full
    // stop and follows the fixed opening.
    EXPECT_EQ(Told(1),
              std::vector<std::string>{"The scan was not started | The scan was not started. A scan is running."});
    // The text up to the colon names the interface and is dropped, which leaves "No scanner
    // module." for the user.
    fake_->Fail<StartScanner>(RCF::RcfError_FeatureNotAvailable, "IRpcScanner: no scanner module");
    ASSERT_TRUE(Click(L"#popup-menu-quick-scan"));
    const std::vector<std::string> told = Told(2);
    // The size is checked first because the second entry is read by index.
    ASSERT_EQ(told.size(), 2u);
    // The interface's name is the log's, not the user's.
    EXPECT_EQ(told[1], "The scan was not started | The scan was not started. No scanner module.");

    // A start that waits its turn behind another user's scan was taken: told as waiting, with the service's words.
    const std::vector<std::pair<std::string, std::string>> waiting = {
        {"another scan has the scanner: yours waits its turn and starts by itself when it comes",
         "The scan waits its turn | Another scan has the scanner: yours waits its turn and starts by itself when it "
         "comes."},
        {"another scan has the scanner: yours waits its turn and starts by itself when it comes (2 scans wait "
         "before it)",
         "The scan waits its turn | Another scan has the scanner: yours waits its turn and starts by itself when it "
         "comes (2 scans wait before it)."},
    };
    // Two notifications came before, so row 0 waits for 3 in total and row 1 for 4.
    for (std::size_t row = 0; row < waiting.size(); ++row) {
        // The error code is the same as for the scan turned down above; only the third argument
        // marks this answer as waiting. A menu that looked at the code alone would report it as
        // not started.
        fake_->Fail<StartScanner>(RCF::RcfError_UserException, waiting[row].first,
                                  CorvaneServiceKernel::ScanWaitsItsTurnError);
        ASSERT_TRUE(Click(L"#popup-menu-quick-scan"));
        const std::vector<std::string> all = Told(3 + row);
        ASSERT_EQ(all.size(), 3 + row);
        EXPECT_EQ(all.back(), waiting[row].second);
    }
    // A waiting start must be logged as waiting and not also as a failure; the 2 below is one line
    // per row.
    EXPECT_EQ(logger_->Count(2000, L"Scan not started: another scan"), 0u);
    EXPECT_EQ(logger_->Count(2000, L"Scan waits its turn: another scan"), 2u);
    // Four clicks were made in this test and none may open the desktop. The short wait leaves time
    // for a late start to show up.
    EXPECT_TRUE(DesktopStarts(1, 300ms).empty());
}

// A switch or Stop service that fails for another reason than a refusal is told, not only logged; a refusal still
// tells its own words.
TEST_F(PopupMenuNotificationTest, ASwitchOrAStopThatFailsIsToldAsARefusalIs) {
    fake_->Reply<IRpcRealTimeProtection::Method::Initialized>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::Enabled>(true);
    Open();
    fake_->Fail<IRpcRealTimeProtection::Method::Enable>(RCF::RcfError_UserException, "the setting could not be stored");
    ASSERT_TRUE(Click(Switches[0]));
    fake_->Fail<IRpcApplication::Method::StopService>(RCF::RcfError_AccessDenied, "refused");
    ASSERT_TRUE(Click(L"#popup-menu-stop-service"));
    // Replaces the refusal set for StopService above, so the same item fails differently on its
    // next click.
    fake_->Fail<IRpcApplication::Method::StopService>(RCF::RcfError_Busy, "IRpcApplication::StopService: busy");
    ASSERT_TRUE(Click(L"#popup-menu-stop-service"));
    // In the order of the clicks. The refusal gets a fixed sentence under "Warning!" and its own
    // message is not shown; the other two appear under "Error" with the service's message, the
    // last one shortened from "IRpcApplication::StopService: busy" to "Busy."
    EXPECT_EQ(Told(3), (std::vector<std::string>{
                           "Error | The change was not made. The setting could not be stored.",
                           "Warning! | Only an administrator of this computer can turn off or lower this protection.",
                           "Error | The change was not made. Busy."}));
    EXPECT_EQ(logger_->Count(4000, L"the setting could not be stored"), 1u);
}

// The service is there but its scanner module is not: no quick scan, its text still as the scanner's state says.
TEST_F(PopupMenuTest, WithoutAScannerModuleQuickScanIsDisabledAndShowsTheScannersState) {
    fake_->Reply<IRpcScanner::Method::Initialized>(false);
    // A state whose text differs from the idle one, so the check below can tell a text taken from
    // the scanner's state from a mere default.
    fake_->Reply<IRpcScanner::Method::CurrentState>(CorvaneScanner::State::Enum(3));
    Open();
    EXPECT_TRUE(Disabled(L"#popup-menu-quick-scan"));
    EXPECT_EQ(MenuItem(L"#popup-menu-quick-scan")->GetText(), L"See Scan Result");
    // A missing module must not look like a missing service: only the quick scan is disabled, and
    // stopping stays on offer.
    EXPECT_EQ(MenuItem(L"#popup-menu")->GetAttribute("service-started"), L"1");
    EXPECT_TRUE(Visible(L"#popup-menu-stop-service"));
    fake_->ClearRecords();
    // The result is not checked; what matters is that no StartScanner call follows the clearing of
    // the records.
    Click(L"#popup-menu-quick-scan");
    EXPECT_EQ(CountCalls<IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>(),
              0u);
}

TEST_F(PopupMenuTest, OpenApplicationStartsTheDesktopWithoutASwitch) {
    Open();
    ASSERT_TRUE(Click(L"#popup-menu-open-application"));
    // Nothing after the colon means the desktop got no arguments, unlike --show-scan or
    // --pin-code-request in the tests above.
    EXPECT_EQ(DesktopStarts(1, 20s), (std::vector<std::string>{"start:"}));
}

}  // namespace
}  // namespace CorvaneTrayTests

namespace CorvaneTrayTests {
namespace {

// A shell that records the elevations it is asked for and answers as told.
class RecordingShell : public Platform::Shell::IShell {
  public:
    int Open(const std::string&) override { return 0; }
    // Runs nothing. Program and arguments are joined with single spaces into one string, so an
    // argument that itself contains a space would look like two.
    int RunAsAdministrator(const std::string& program, const std::vector<std::string>& arguments) override {
        std::string call = program;
        for (const std::string& argument : arguments) call += " " + argument;
        calls.push_back(call);
        // The result is whatever the test has set: 0 stands for a granted elevation, ECANCELED for
        // a declined one.
        return answer;
    }
    int Reboot() override { return 0; }
    std::vector<std::string> calls;
    int answer = 0;
};

// Puts the recording shell in place of the platform's for the length of one test, so a click on
// the start item is recorded and no elevation prompt appears.
class StartServiceTest : public PopupMenuTest {
  protected:
    void SetUp() override {
        PopupMenuTest::SetUp();
        Platform::Shell::SetShellForTesting(shell_);
    }
    void TearDown() override {
        // Undoes SetUp in reverse order. Without it the recording shell would stay installed after
        // this fixture is gone.
        Platform::Shell::SetShellForTesting(nullptr);
        PopupMenuTest::TearDown();
    }
    std::size_t Lines(std::uint32_t level) const {
        std::size_t count = 0;
        // Counts lines by level and exact function name. If that function is renamed, this text
        // must follow, or the count is 0 and a check for no lines passes without testing anything.
        for (const LoggerTests::RecordedLine& line : logger_->Lines())
            count += line.level == level && line.function == "CorvaneTray::Presenter::PopupMenu::AttachSignals" ? 1 : 0;
        return count;
    }
    // The fixture keeps its own reference after handing the shell over, to read the calls and to
    // change the answer between clicks. The pointer is const, the shell behind it is not.
    const std::shared_ptr<RecordingShell> shell_ = std::make_shared<RecordingShell>();
};

TEST_F(StartServiceTest, AStartRefusedPlainlyIsLoggedAndElevatedAndADeclinedElevationIsLoggedAsAnError) {
    // Stopped before Open, so the menu comes up with the service already away and the start item
    // showing.
    fake_->Stop();
    Open();
    ASSERT_TRUE(Visible(L"#popup-menu-start-service"));
    // No helper beside the test program: the plain start is refused as a start without rights would be.
    const std::string helper =
        (ProcessHelper::Process::ExecutablePath().parent_path() / "CorvaneServiceHelper").string();
    ASSERT_TRUE(Click(L"#popup-menu-start-service"));
    EXPECT_EQ(shell_->calls, std::vector<std::string>{helper + " --service-start"});
    // One line for the refused plain start and none at 4000, because the elevation that followed
    // was answered with 0.
    EXPECT_EQ(Lines(2000), 1u);
    EXPECT_EQ(Lines(4000), 0u);

    // Only the answer changes. The second click goes the same way, plain start first and then
    // elevation, and this time the elevation fails.
    shell_->answer = ECANCELED;
    ASSERT_TRUE(Click(L"#popup-menu-start-service"));
    EXPECT_EQ(shell_->calls.size(), 2u);
    // The count runs over the whole test. It was 0 after the first click, so this one line comes
    // from the declined elevation.
    EXPECT_EQ(Lines(4000), 1u);
    // Checks the wording too: the line has to name the helper's full path and the error number the
    // shell returned.
    EXPECT_EQ(logger_
                  ->Find(4000, L"Couldn't run as administrator. Path: " + StringHelper::ToWide(helper) + L". Error: " +
                                   std::to_wstring(ECANCELED))
                  .size(),
              1u);
}

}  // namespace
}  // namespace CorvaneTrayTests
