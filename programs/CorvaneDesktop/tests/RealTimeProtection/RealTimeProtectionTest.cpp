// The real-time protection page, its view and its presenter, on the whole page tree against the fake service.

#include "RealTimeProtectionTestSupport.h"

#include "CorvaneClient/MarkupFrame/StackHelper.h"
#include "CorvaneServiceKernel/IRpcIncompatibles.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtectionHistory.h"
#include "CorvaneServiceKernel/IRpcReset.h"
#include "RCF/Exception.h"

#include <gtest/gtest.h>

#include <functional>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;

// The page whose elements the tests below read and click; a different page name is passed only for
// the sections it opens and for the message box.
const wchar_t* const MainPage = L"RealTimeProtection";
const wchar_t* const AdvancedLink = L"#real-time-protection-advanced-settings";
const wchar_t* const HistoryButton = L"#real-time-protection-show-history";

class RealTimeProtectionTest : public RealTimeProtectionPageTest {
  protected:
    // Suffixes are joined in the order of this list, whatever the page's own order, so the on/off
    // part comes first and its reason second: "off" and "not-installed" drawn together give "off
    // not-installed". An equality check on the result also fails when an extra element is drawn,
    // for example both "on" and "off".
    std::string Switch(const std::wstring& feature) {
        return DrawnOf(MainPage, L"#real-time-protection-" + feature,
                       {L"on", L"off", L"not-installed", L"not-initialized", L"enabled", L"disabled"});
    }
    // Separate from Drawn: a link or button can stay drawn and still be disabled, and the tests
    // check the two apart.
    bool Disabled(const wchar_t* selector) { return Element(MainPage, selector)->IsDisabled(); }
    // The values sent to Enable of interface I, oldest first.
    template <class I>
    std::vector<bool> EnableSent() {
        // The recorded arguments come as one tuple per call, and the first element is the
        // requested state. The size of the result is therefore the number of calls since the
        // records were last cleared.
        std::vector<bool> sent;
        for (const auto& arguments : ArgumentsOf<typename I::Method::Enable>()) sent.push_back(std::get<0>(arguments));
        return sent;
    }
};

// The questions stop at the first "no", which the calls column counts: in row 1 Installed answers
// false, so one question is asked although Initialized and Enabled would both answer true. Row 2
// stops after two, and rows 3 and 4 need all three.
TEST_F(RealTimeProtectionTest, EachSwitchShowsTheServicesStateAskingNoMoreThanItNeeds) {
    OpenSection();
    const struct {
        int state;
        bool installed, initialized, enabled;
        const char* drawn;
        std::size_t calls;
    } states[] = {
        {1, false, true, true, "off not-installed", 1},
        {2, true, false, true, "off not-initialized", 2},
        {3, true, true, true, "on enabled", 3},
        {4, true, true, false, "off disabled", 3},
    };
    using RealTime = IRpcRealTimeProtection::Method;
    using Avc = IRpcAvcEngine::Method;
    // The ids stand in the order named here, which is the order the page has to ask in, not the
    // numeric order.
    const std::vector<int> realTimeOrder = Ids<RealTime::Installed, RealTime::Initialized, RealTime::Enabled>();
    for (const auto& row : states) {
        SCOPED_TRACE(row.state);
        // Opening the section, or an earlier row, may already have logged this state, so the check
        // at the end of the row compares against this count instead of an absolute number.
        const std::size_t logged = logger_->Count(2000, L"state=" + std::to_wstring(row.state));
        // Real-time protection: Installed, Initialized, Enabled; its Enabled callback re-reads it.
        ScriptRealTimeProtection(row.installed, row.initialized, row.enabled);
        // Cleared after scripting and just before the signal, so that the records hold only the
        // questions this callback causes.
        fake_->ClearRecords();
        // The signal carries the opposite of what the service will answer. In row 3 it says false
        // while Enabled replies true, and "on enabled" must appear, which proves that the page
        // re-reads the state and doesn't trust the argument.
        Emit<IRpcRealTimeProtectionSignal::Method::Enabled>(!row.enabled);
        EXPECT_EQ(Switch(L"real-time-protection"), row.drawn);
        // The dashboard's block follows the same callback and asks the same questions, and so does its headline's
        // judgement of the protection state.
        const std::vector<int> once(realTimeOrder.begin(), realTimeOrder.begin() + row.calls);
        // Three full rounds are expected one after another, not interleaved. For row 2 that is
        // Installed, Initialized, repeated three times, six calls in all.
        std::vector<int> asked = once;
        asked.insert(asked.end(), once.begin(), once.end());
        asked.insert(asked.end(), once.begin(), once.end());
        EXPECT_EQ(IdsCalled<IRpcRealTimeProtection>(), asked);
        // The link is usable only while real-time protection is on; it stays drawn.
        EXPECT_EQ(Disabled(AdvancedLink), row.state != 3);
        EXPECT_TRUE(Drawn(MainPage, AdvancedLink));
        EXPECT_TRUE(IdsCalled<IRpcAvcEngine>().empty());

        // Active virus control numbers Installed and Initialized the other way round; asked in the same order.
        ScriptActiveVirusControl(row.installed, row.initialized, row.enabled);
        // Forgets the real-time questions above; without this the check that none were asked for
        // this second callback would fail.
        fake_->ClearRecords();
        Emit<IRpcAvcEngineSignal::Method::Enabled>(!row.enabled);
        EXPECT_EQ(Switch(L"active-virus-control"), row.drawn);
        // Unlike the real-time callback, this one causes a single round of questions, so the
        // expected list isn't repeated.
        const std::vector<int> avcOrder = Ids<Avc::Installed, Avc::Initialized, Avc::Enabled>();
        EXPECT_EQ(IdsCalled<IRpcAvcEngine>(), std::vector<int>(avcOrder.begin(), avcOrder.begin() + row.calls));
        EXPECT_TRUE(IdsCalled<IRpcRealTimeProtection>().empty());
        // The two callbacks of a row together add exactly one line with this state.
        EXPECT_EQ(logger_->Count(2000, L"state=" + std::to_wstring(row.state)), logged + 1);
    }
    // Once on the first Started, once per callback.
    EXPECT_EQ(logger_->Count(2000, L"updating active virus control"), 5u);
}

// The button is usable when the history is initialised and at least one feature is both installed
// and initialised. In the second row real-time protection is not installed but active virus
// control is ready, so the button works even though that feature is switched off; in the first row
// both are ready and the missing history alone disables it.
TEST_F(RealTimeProtectionTest, TheHistoryButtonNeedsTheHistoryAndOneReadyFeatureWhetherOnOrOff) {
    OpenSection();
    const struct {
        const char* name;
        bool history;
        bool realTime[2];  // installed, initialised
        bool avc[2];
        bool enabled;
    } rows[] = {
        {"history not initialised, both on", false, {true, true}, {true, true}, false},
        {"real-time protection not installed, active virus control ready and off",
         true,
         {false, true},
         {true, true},
         true},
        {"real-time protection ready, active virus control not installed", true, {true, true}, {false, true}, true},
        {"neither ready", true, {true, false}, {false, false}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fake_->Reply<IRpcRealTimeProtectionHistory::Method::Initialized>(row.history);
        // Each row scripts real-time protection as on and active virus control as off, so the
        // ready feature is an "on" one in the third row and an "off" one in the second.
        ScriptRealTimeProtection(row.realTime[0], row.realTime[1], true);
        ScriptActiveVirusControl(row.avc[0], row.avc[1], false);
        // One signal is enough to have the button judged anew, so all three sets of answers must
        // be in place before it is sent.
        Emit<IRpcRealTimeProtectionSignal::Method::Initialized>(true);
        EXPECT_EQ(Disabled(HistoryButton), !row.enabled);
        EXPECT_TRUE(Drawn(MainPage, HistoryButton));
    }
}

// Clicking the drawn state element asks for the opposite state: the "enabled" element sends false,
// the "disabled" one sends true. The drawing changes when the service signals and the page reads
// the new answers, not at the click.
TEST_F(RealTimeProtectionTest, AClickSendsEnableAndTheSwitchFollowsOnlyTheServicesReport) {
    ScriptRealTimeProtection(true, true, true);
    OpenSection();
    ASSERT_EQ(Switch(L"real-time-protection"), "on enabled");
    fake_->ClearRecords();
    ASSERT_TRUE(PageTree::Click(MainPage, L"#real-time-protection-real-time-protection-enabled"));
    EXPECT_EQ(EnableSent<IRpcRealTimeProtection>(), std::vector<bool>{false});
    EXPECT_EQ(Switch(L"real-time-protection"), "on enabled");
    // No pending state: a second click sends again.
    ASSERT_TRUE(PageTree::Click(MainPage, L"#real-time-protection-real-time-protection-enabled"));
    // The parentheses around the braces are needed: the preprocessor would otherwise take the
    // comma between the two values as the start of another macro argument.
    EXPECT_EQ(EnableSent<IRpcRealTimeProtection>(), std::vector<bool>({false, false}));
    EXPECT_EQ(Switch(L"real-time-protection"), "on enabled");

    // The new answer has to be scripted before the signal, because the page asks for the state
    // while handling it.
    ScriptRealTimeProtection(true, true, false);
    Emit<IRpcRealTimeProtectionSignal::Method::Enabled>(false);
    EXPECT_EQ(Switch(L"real-time-protection"), "off disabled");
    EXPECT_TRUE(Disabled(AdvancedLink));
    fake_->ClearRecords();
    ASSERT_TRUE(PageTree::Click(MainPage, L"#real-time-protection-real-time-protection-disabled"));
    EXPECT_EQ(EnableSent<IRpcRealTimeProtection>(), std::vector<bool>{true});

    ScriptActiveVirusControl(true, true, true);
    Emit<IRpcAvcEngineSignal::Method::Enabled>(true);
    // From here on the records are not cleared again, so the single active virus control call
    // checked below is still the one counted after the service has been stopped and restarted.
    fake_->ClearRecords();
    ASSERT_TRUE(PageTree::Click(MainPage, L"#real-time-protection-active-virus-control-enabled"));
    EXPECT_EQ(EnableSent<IRpcAvcEngine>(), std::vector<bool>{false});
    EXPECT_TRUE(EnableSent<IRpcRealTimeProtection>().empty());
    EXPECT_EQ(logger_->Count(4000, L"RCF::"), 0u);

    // Not connected: nothing is sent and the page keeps what it shows.
    fake_->Stop();
    Ping();
    ASSERT_TRUE(PageTree::Click(MainPage, L"#real-time-protection-active-virus-control-enabled"));
    fake_->Start();
    // The one call is from the click made while connected; a call from the click during the stop
    // would make it two.
    EXPECT_EQ(EnableSent<IRpcAvcEngine>().size(), 1u);
    EXPECT_EQ(Switch(L"active-virus-control"), "on enabled");
}

TEST_F(RealTimeProtectionTest, NotInstalledAsksForTheInstallationOrListsTheConflictingProducts) {
    std::vector<Incompatible> found;
    // The handler holds a reference to the list, so changing the list between clicks changes the
    // service's answer without scripting it again.
    fake_->On<IRpcIncompatibles::Method::GetIncompatibles>(
        [&](std::vector<Incompatible>& incompatibles) { incompatibles = found; });
    ScriptRealTimeProtection(false, false, false);
    ScriptActiveVirusControl(false, false, false);
    OpenSection();
    for (const wchar_t* feature : {L"real-time-protection", L"active-virus-control"}) {
        SCOPED_TRACE(StringHelper::ToNarrow(feature));
        const std::wstring notInstalled = std::wstring(L"#real-time-protection-") + feature + L"-not-installed";
        // The previous feature's pass leaves one product in the list, and the first click of this
        // pass needs it empty.
        found.clear();
        ASSERT_TRUE(PageTree::Click(MainPage, notInstalled));
        EXPECT_EQ(ShownLightBox(), "FeatureInstallConfirmation");
        // The box is closed before the next click, so that the name read afterwards can only come
        // from that click.
        Window().HideFeatureInstallConfirmation();
        found.resize(1);
        found[0].Product = L"Other";
        ASSERT_TRUE(PageTree::Click(MainPage, notInstalled));
        EXPECT_EQ(ShownLightBox(), "CompatibilityIssues");
        Window().HideCompatibilityIssues();
    }
    // Neither of the two paths, for either feature, may try to switch on a module that is not
    // installed.
    EXPECT_EQ(CountCalls<IRpcRealTimeProtection::Method::Enable>(), 0u);
    EXPECT_EQ(CountCalls<IRpcAvcEngine::Method::Enable>(), 0u);
}

TEST_F(RealTimeProtectionTest, ADetectionChangesNothingOnThePage) {
    ScriptRealTimeProtection(true, true, true);
    OpenSection();
    // Opening the section asks for the state, so those questions are dropped before the signals
    // are sent.
    fake_->ClearRecords();
    Emit<IRpcRealTimeProtectionSignal::Method::ThreatQuarantined>(std::wstring(L"/tmp/eicar.com"),
                                                                  std::wstring(L"EICAR"));
    Emit<IRpcRealTimeProtectionSignal::Method::ScanFailed>(CorvaneAntiMalwareEngine::ScanAction::QuarMove,
                                                           std::wstring(L"/tmp/x"), std::wstring(L"T"));
    // Neither signal may make the page, or anything else in the tree, ask for the real-time state
    // again.
    EXPECT_TRUE(IdsCalled<IRpcRealTimeProtection>().empty());
    EXPECT_EQ(Switch(L"real-time-protection"), "on enabled");
    EXPECT_TRUE(IsShown(MainPage));
}

// Three events times two sub-pages give six rounds. Every round starts on the main page, which
// works only because the event of the round before brought the section back there.
TEST_F(RealTimeProtectionTest, TheSectionComesBackToThisPageFromTheAdvancedSettingsAndTheHistory) {
    ScriptRealTimeProtection(true, true, true);
    // Both buttons must be usable for the clicks below: the history button needs this answer and a
    // ready feature, the advanced link needs real-time protection on.
    fake_->Reply<IRpcRealTimeProtectionHistory::Method::Initialized>(true);
    OpenSection();
    const std::vector<std::pair<const char*, std::function<void()>>> events = {
        {"a new connection",
         [&] {
             fake_->Stop();
             Ping();
             fake_->Start();
             Ping();
         }},
        {"reset finished", [&] { Emit<IRpcResetSignal::Method::ResetFinished>(); }},
        {"real-time protection switched", [&] { Emit<IRpcRealTimeProtectionSignal::Method::Enabled>(true); }},
    };
    for (const auto& event : events) {
        for (const wchar_t* button : {AdvancedLink, HistoryButton}) {
            SCOPED_TRACE(std::string(event.first) + " " + StringHelper::ToNarrow(button));
            ASSERT_TRUE(PageTree::Click(MainPage, button));
            // Without this check a click that never left the main page would let the final check
            // pass with the event having done nothing.
            ASSERT_FALSE(IsShown(MainPage));
            // Comparing pointers is enough here, since the loop's list holds the very pointer
            // AdvancedLink and not a copy of its text.
            EXPECT_TRUE(
                IsShown(button == AdvancedLink ? L"RealTimeProtectionAdvancedSettings" : L"RealTimeProtectionHistory"));
            event.second();
            EXPECT_TRUE(IsShown(MainPage));
        }
    }
    // Disabled, the link cannot be used.
    ScriptRealTimeProtection(true, true, false);
    Emit<IRpcRealTimeProtectionSignal::Method::Enabled>(false);
    EXPECT_FALSE(PageTree::Click(MainPage, AdvancedLink));
    EXPECT_TRUE(IsShown(MainPage));
}

TEST_F(RealTimeProtectionTest, ARefusedOrFailedSwitchIsToldAndTheSwitchStays) {
    ScriptRealTimeProtection(true, true, true);
    // A denied access is told with a fixed sentence, and the service's own text goes to the log at
    // 3000 only. The switch stays as it was because no Enabled signal arrives.
    fake_->Fail<IRpcRealTimeProtection::Method::Enable>(RCF::RcfError_AccessDenied, "needs an administrator");
    OpenSection();
    ASSERT_TRUE(PageTree::Click(MainPage, L"#real-time-protection-real-time-protection-enabled"));
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(MessageBoxText(), L"Only an administrator of this computer can turn off or lower this protection.");
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-title")->GetText(), L"Warning!");
    EXPECT_EQ(MessageBoxButtons(), "middle");
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-middle")->GetText(), L"OK");
    EXPECT_EQ(Switch(L"real-time-protection"), "on enabled");
    EXPECT_EQ(logger_->Find(3000, L"needs an administrator").size(), 1u);
    EXPECT_EQ(logger_->Count(4000, L"RCF::"), 0u);
    // The box has to be gone before the second failure, or its appearance there would prove
    // nothing.
    ASSERT_TRUE(PageTree::Click(L"MessageBox", L"#message-box-middle"));
    EXPECT_EQ(ShownLightBox(), "none");

    // Any other failure: one line at 4000 and the box with the service's reason; the page and the connection stay.
    fake_->Fail<IRpcRealTimeProtection::Method::Enable>(RCF::RcfError_FeatureNotAvailable, "feature not available");
    ASSERT_TRUE(PageTree::Click(MainPage, L"#real-time-protection-real-time-protection-enabled"));
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    // The service's reason becomes a sentence of its own: "feature not available" gains a capital
    // letter and a full stop.
    EXPECT_EQ(MessageBoxText(), L"The change was not made. Feature not available.");
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-title")->GetText(), L"Error");
    EXPECT_EQ(logger_->Count(4000, L"feature not available"), 1u);
    EXPECT_EQ(logger_->Count(3000, L"feature not available"), 0u);
    EXPECT_EQ(Switch(L"real-time-protection"), "on enabled");
    // A second Start would mean that the failure had been handled as a lost connection.
    EXPECT_EQ(CountCalls<IRpcApplication::Method::Start>(), 1u);
}

// For a user who is no administrator each switch offers only the ways its module's row lets that user take: turning
// either off is refused, its line saying who may in the switch's own words, and a click on it sends nothing; turning
// either on is offered; a switch that shows its module not installed or not started offers neither and hides its line.
TEST_F(RealTimeProtectionTest, AUserWhoIsNoAdministratorIsOfferedNeitherSwitchsWayOff) {
    // Answered before the section opens, so the page is built for such a user from its first
    // drawing.
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(false);
    ScriptRealTimeProtection(true, true, true);
    ScriptActiveVirusControl(true, true, true);
    OpenSection();
    const auto way = [this](const wchar_t* feature) {
        return SwitchWay(MainPage, std::wstring(L"#real-time-protection-") + feature);
    };
    // The common beginning of a refused "on" switch; each row adds the ending that names its
    // feature.
    const std::string only = "on enabled, refused: Only an administrator of this computer can ";
    const struct {
        const char* name;
        // Index 0 is real-time protection and index 1 active virus control. The third row thus
        // reads downwards as installed but not initialised for the first, and not installed for
        // the second.
        bool installed[2], initialized[2], enabled[2];
        std::string realTime, avc;
    } rows[] = {
        {"both on",
         {true, true},
         {true, true},
         {true, true},
         only + "turn off real-time protection.",
         only + "turn off active virus control."},
        {"both off", {true, true}, {true, true}, {false, false}, "off disabled, offered", "off disabled, offered"},
        {"real-time protection not started, active virus control not installed",
         {true, false},
         {false, true},
         {true, true},
         "off not-initialized",
         "off not-installed"},
        {"real-time protection not installed, active virus control on",
         {false, true},
         {true, true},
         {true, true},
         "off not-installed",
         only + "turn off active virus control."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptRealTimeProtection(row.installed[0], row.initialized[0], row.enabled[0]);
        ScriptActiveVirusControl(row.installed[1], row.initialized[1], row.enabled[1]);
        Emit<IRpcRealTimeProtectionSignal::Method::Enabled>(row.enabled[0]);
        Emit<IRpcAvcEngineSignal::Method::Enabled>(row.enabled[1]);
        EXPECT_EQ(way(L"real-time-protection"), row.realTime);
        EXPECT_EQ(way(L"active-virus-control"), row.avc);
        // A reverse search from position 0 can match only at the start, so this asks whether the
        // text does not begin with "on enabled". "off disabled, offered" gives true, a disabled
        // link; a switch that is on but refused gives false, so the link follows the state and not
        // the user's rights.
        EXPECT_EQ(Disabled(AdvancedLink), row.realTime.rfind("on enabled", 0) != 0);
    }
    // A way refused is not taken.
    ScriptRealTimeProtection(true, true, true);
    ScriptActiveVirusControl(true, true, true);
    Emit<IRpcRealTimeProtectionSignal::Method::Enabled>(true);
    Emit<IRpcAvcEngineSignal::Method::Enabled>(true);
    EXPECT_FALSE(PageTree::Click(MainPage, L"#real-time-protection-real-time-protection-enabled"));
    EXPECT_FALSE(PageTree::Click(MainPage, L"#real-time-protection-active-virus-control-enabled"));
    // The records were never cleared in this test, so zero covers the rows above as well as the
    // two clicks.
    EXPECT_EQ(CountCalls<IRpcRealTimeProtection::Method::Enable>(), 0u);
    EXPECT_EQ(CountCalls<IRpcAvcEngine::Method::Enable>(), 0u);
    EXPECT_EQ(ShownLightBox(), "none");
}

}  // namespace
}  // namespace CorvaneDesktopTests
