// The web protection page, its view and its presenter, on the whole page tree against the fake service.

#include "WebProtectionTestSupport.h"

#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcIncompatibles.h"
#include "CorvaneServiceKernel/IRpcReset.h"
#include "RCF/Exception.h"

#include <gtest/gtest.h>

#include <functional>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;

// Drives the web protection page through clicks and service signals, then checks the drawn
// switches, the links, the light boxes and the calls that reached the fake service. A test scripts
// the replies on `fake_`, opens the section, usually clears the call records, and then raises a
// signal or clicks. The page draws its switches from the replies it reads back, not from a
// signal's argument or from its own request. So a changed reply shows only after a signal or a new
// connection makes the page ask again.
const wchar_t* const MainPage = L"WebProtection";
const wchar_t* const AdvancedLink = L"#web-protection-advanced-settings";
const wchar_t* const ParentalLink = L"#web-protection-parental-control-advanced-settings";

// The switch helpers return the drawn parts as one string, such as "on enabled" or "off
// not-installed". The prefixes they pass are also the stems of the clickable elements: "-enabled",
// "-disabled" or "-not-installed" is appended to click the state that is drawn.
class WebProtectionTest : public WebProtectionPageTest {
  protected:
    std::string WebSwitch() { return Switch(MainPage, L"#web-protection-web-protection"); }
    std::string ParentalSwitch() { return Switch(MainPage, L"#web-protection-parental-control"); }
    std::string AntiPhishingSwitch() { return Switch(MainPage, L"#web-protection-anti-phishing"); }
    // Parental control as the service answers: initialised, adult-content detection on.
    void ScriptParentalControl(bool initialized, bool enabled) {
        // The parental switch also depends on Installed, which both features share and
        // ScriptWebProtection answers, so a test needs both script calls to fix its state.
        fake_->Reply<IRpcWebProtection::Method::ParentalControlInitialized>(initialized);
        fake_->Reply<IRpcWebProtection::Method::AdultContentDetectionEnabled>(enabled);
    }
};

// Each switch has its own chain of questions that stops at the first "no": Installed, Initialized,
// Enabled for web protection, then Installed, ParentalControlInitialized,
// AdultContentDetectionEnabled for parental control. Installed therefore appears twice in a
// refresh, even when nothing is installed.
TEST_F(WebProtectionTest, BothSwitchesShowTheModulesStateAskingNoMoreThanTheyNeed) {
    using W = IRpcWebProtection::Method;
    // Answers behind a "no" are left at true on purpose: in the first row everything but Installed
    // is true, so a page that skipped that question would draw both switches on and fail.
    const struct {
        const char* name;
        bool installed, initialized, enabled, parentalInitialized, parentalEnabled;
        const char* web;
        const char* parental;
        std::vector<int> asked;
    } rows[] = {
        {"not installed", false, true, true, true, true, "off not-installed", "off not-installed",
         Ids<W::Installed, W::Installed>()},
        {"web protection not initialised, detection initialised and on", true, false, true, true, true,
         "off not-initialized", "on enabled",
         Ids<W::Installed, W::Initialized, W::Installed, W::ParentalControlInitialized,
             W::AdultContentDetectionEnabled>()},
        {"web protection off, detection on", true, true, false, true, true, "off disabled", "on enabled",
         Ids<W::Installed, W::Initialized, W::Enabled, W::Installed, W::ParentalControlInitialized,
             W::AdultContentDetectionEnabled>()},
        {"web protection on, detection not initialised", true, true, true, false, true, "on enabled",
         "off not-initialized",
         Ids<W::Installed, W::Initialized, W::Enabled, W::Installed, W::ParentalControlInitialized>()},
        {"web protection on, detection off", true, true, true, true, false, "on enabled", "off disabled",
         Ids<W::Installed, W::Initialized, W::Enabled, W::Installed, W::ParentalControlInitialized,
             W::AdultContentDetectionEnabled>()},
    };
    // Opened once, before any reply is scripted; the rows reach the page only through the signal
    // raised in the loop.
    OpenSection();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptWebProtection(row.installed, row.initialized, row.enabled);
        ScriptParentalControl(row.parentalInitialized, row.parentalEnabled);
        // Cleared after scripting and right before the signal, so `asked` is compared with this
        // refresh alone and not with the questions of the opening or of the previous row.
        fake_->ClearRecords();
        // The argument is true for every row, even the one with detection off, which proves that
        // the face comes from the replies. The signal concerns detection, yet web protection's
        // switch must be redrawn by it too.
        Emit<IRpcWebProtectionSignal::Method::AdultContentDetectionEnabled>(true);
        EXPECT_EQ(WebSwitch(), row.web);
        EXPECT_EQ(ParentalSwitch(), row.parental);
        // An exact comparison: an additional question, a missing one or a different order fails
        // the row.
        EXPECT_EQ(WebIdsCalled(), row.asked);
        // Each link is usable only while its feature is on; both stay drawn.
        EXPECT_EQ(Disabled(MainPage, AdvancedLink), std::string(row.web) != "on enabled");
        // The std::string is needed because `row.parental` is a const char*, and comparing it
        // directly with a literal would compare addresses. In the second row web protection is
        // "off not-initialized" and detection "on enabled", so the first link is disabled while
        // this one is usable.
        EXPECT_EQ(Disabled(MainPage, ParentalLink), std::string(row.parental) != "on enabled");
        EXPECT_TRUE(Drawn(MainPage, AdvancedLink));
        EXPECT_TRUE(Drawn(MainPage, ParentalLink));
    }
    EXPECT_EQ(logger_->Count(4000, L"RCF::"), 0u);
}

// Every round scripts the opposite of what is drawn, so a trigger that refreshed nothing would
// leave the old faces and fail.
TEST_F(WebProtectionTest, EveryRefreshTriggerReDerivesBothSwitchesAndAntiPhishingChangesNothing) {
    ScriptWebProtection(true, true, true);
    ScriptParentalControl(true, true);
    OpenSection();
    // The first round flips to off, which proves a refresh only if the switch was drawn on before
    // it.
    ASSERT_EQ(WebSwitch(), "on enabled");
    const std::string antiPhishing = AntiPhishingSwitch();
    // Some arguments contradict the replies of their round. Enabled(false) is raised in the second
    // round, where `on` is true again, and web protection must still be drawn "on enabled".
    const struct {
        const char* name;
        std::function<void()> raise;
    } triggers[] = {
        {"Initialized", [&] { Emit<IRpcWebProtectionSignal::Method::Initialized>(true); }},
        {"Enabled", [&] { Emit<IRpcWebProtectionSignal::Method::Enabled>(false); }},
        {"AdultContentDetectionEnabled",
         [&] { Emit<IRpcWebProtectionSignal::Method::AdultContentDetectionEnabled>(false); }},
        {"ResetFinished", [&] { Emit<IRpcResetSignal::Method::ResetFinished>(); }},
        {"a new connection",
         [&] {
             // One Ping runs while the service is stopped and one after it is back, so the page
             // has to refresh on the new connection without any signal.
             fake_->Stop();
             Ping();
             fake_->Start();
             Ping();
         }},
    };
    bool on = true;
    for (const auto& trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        // The two switches are scripted opposite to each other: `on` goes false, true, false,
        // true, false, and parental control is on exactly when web protection is off. A mix-up of
        // the two chains would show at once.
        on = !on;
        ScriptWebProtection(true, true, on);
        ScriptParentalControl(true, !on);
        fake_->ClearRecords();
        trigger.raise();
        EXPECT_EQ(WebSwitch(), on ? "on enabled" : "off disabled");
        EXPECT_EQ(ParentalSwitch(), on ? "off disabled" : "on enabled");
        // Parental control's questions are this page's alone (the dashboard asks web protection's too).
        EXPECT_EQ(CountCalls<IRpcWebProtection::Method::ParentalControlInitialized>(), 1u);
        // Reached in every round because parental control is scripted as initialised throughout; a
        // count of two would mean that one trigger refreshed the page twice.
        EXPECT_EQ(CountCalls<IRpcWebProtection::Method::AdultContentDetectionEnabled>(), 1u);
    }
    // Anti-phishing's callback is not this page's (the advanced settings page re-reads its parts): none of this
    // page's questions is asked, nothing changes.
    fake_->ClearRecords();
    Emit<IRpcWebProtectionSignal::Method::PhishingDetectionEnabled>(false);
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::Installed>(), 0u);
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::Initialized>(), 0u);
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::Enabled>(), 0u);
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::AdultContentDetectionEnabled>(), 0u);
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::ParentalControlInitialized>(), 0u);
    EXPECT_EQ(AntiPhishingSwitch(), antiPhishing);
}

// Switching detection off is sent straight away, while switching it on first asks the service
// whether web protection is on.
TEST_F(WebProtectionTest, ParentalControlIsSwitchedOnOnlyWhileWebProtectionIsOn) {
    // Detection can be on while web protection is off; the condition applies to the click that
    // turns it on, not to what is drawn.
    ScriptWebProtection(true, true, false);
    ScriptParentalControl(true, true);
    OpenSection();
    ASSERT_EQ(ParentalSwitch(), "on enabled");
    fake_->ClearRecords();
    ASSERT_TRUE(PageTree::Click(MainPage, L"#web-protection-parental-control-enabled"));
    EXPECT_EQ(Sent<IRpcWebProtection::Method::AdultContentDetectionEnable>(), std::vector<bool>{false});
    // The switch waits for the service's report.
    EXPECT_EQ(ParentalSwitch(), "on enabled");
    // Plays the service's part after the request: first the new reply, then the signal that makes
    // the page read it.
    ScriptParentalControl(true, false);
    Emit<IRpcWebProtectionSignal::Method::AdultContentDetectionEnabled>(false);
    ASSERT_EQ(ParentalSwitch(), "off disabled");

    // Web protection off: the switch-on click asks Enabled and sends nothing.
    fake_->ClearRecords();
    ASSERT_TRUE(PageTree::Click(MainPage, L"#web-protection-parental-control-disabled"));
    // The exact list shows that the click asks Enabled afresh and stops at the "no" before the
    // setter.
    EXPECT_EQ(WebIdsCalled(), Ids<IRpcWebProtection::Method::Enabled>());
    EXPECT_EQ(ParentalSwitch(), "off disabled");
    EXPECT_EQ(ShownLightBox(), "none");

    // No signal follows, so the page still draws web protection off. The next click gets through
    // only because it asks the service instead of relying on the drawn switch.
    ScriptWebProtection(true, true, true);
    fake_->ClearRecords();
    ASSERT_TRUE(PageTree::Click(MainPage, L"#web-protection-parental-control-disabled"));
    EXPECT_EQ(WebIdsCalled(),
              (Ids<IRpcWebProtection::Method::Enabled, IRpcWebProtection::Method::AdultContentDetectionEnable>()));
    EXPECT_EQ(Sent<IRpcWebProtection::Method::AdultContentDetectionEnable>(), std::vector<bool>{true});

    // Web protection's own switch: Enable with the opposite of what is shown, twice for two clicks.
    Emit<IRpcWebProtectionSignal::Method::Enabled>(true);
    // The signal just raised has redrawn web protection as on, so its "-enabled" element is there
    // to click; clearing drops the questions of that refresh.
    fake_->ClearRecords();
    ASSERT_TRUE(PageTree::Click(MainPage, L"#web-protection-web-protection-enabled"));
    ASSERT_TRUE(PageTree::Click(MainPage, L"#web-protection-web-protection-enabled"));
    // No report arrives between the clicks, so the switch still shows on and both send false. A
    // page that tracked its own request would send false, then true.
    EXPECT_EQ(Sent<IRpcWebProtection::Method::Enable>(), std::vector<bool>({false, false}));
    EXPECT_EQ(WebSwitch(), "on enabled");
}

TEST_F(WebProtectionTest, TheLinksOpenTheirPagesOfTheSection) {
    ScriptWebProtection(true, true, true);
    ScriptParentalControl(true, true);
    OpenSection();
    ASSERT_TRUE(PageTree::Click(MainPage, AdvancedLink));
    EXPECT_TRUE(IsShown(L"WebProtectionAdvancedSettings"));
    EXPECT_FALSE(IsShown(MainPage));
    // The signal brings the main page back in front of the advanced settings, which the second
    // link's click relies on.
    Emit<IRpcWebProtectionSignal::Method::Enabled>(true);
    ASSERT_TRUE(IsShown(MainPage));
    ASSERT_TRUE(PageTree::Click(MainPage, ParentalLink));
    EXPECT_TRUE(IsShown(L"ParentalControlAdvancedSettings"));
}

TEST_F(WebProtectionTest, NotInstalledAsksForTheInstallationOrListsTheConflictingProducts) {
    std::vector<Incompatible> found;
    // The handler reads `found` by reference at call time, so changing the vector below changes
    // the service's next answer without scripting it again.
    fake_->On<IRpcIncompatibles::Method::GetIncompatibles>(
        [&](std::vector<Incompatible>& incompatibles) { incompatibles = found; });
    ScriptWebProtection(false, false, false);
    OpenSection();
    for (const wchar_t* feature : {L"web-protection", L"parental-control"}) {
        SCOPED_TRACE(StringHelper::ToNarrow(feature));
        const std::wstring notInstalled = std::wstring(L"#web-protection-") + feature + L"-not-installed";
        // Drops the entry left by the previous feature; without this the second feature would list
        // a conflict where the installation question is expected.
        found.clear();
        ASSERT_TRUE(PageTree::Click(MainPage, notInstalled));
        EXPECT_EQ(ShownLightBox(), "FeatureInstallConfirmation");
        // Closed so that the next check sees the box opened by the next click and not this one.
        Window().HideFeatureInstallConfirmation();
        found.resize(1);
        found[0].Product = L"Other";
        ASSERT_TRUE(PageTree::Click(MainPage, notInstalled));
        EXPECT_EQ(ShownLightBox(), "CompatibilityIssues");
        Window().HideCompatibilityIssues();
    }
    // The records were not cleared, so this covers all four clicks: neither answer to them may
    // send a switch-on.
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::Enable>(), 0u);
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::AdultContentDetectionEnable>(), 0u);
}

TEST_F(WebProtectionTest, ARefusedSwitchOffIsToldAndAFailingRefreshStopsWhereItFailed) {
    ScriptWebProtection(true, true, true);
    ScriptParentalControl(true, true);
    // Only the setter fails; the questions still succeed, so the page can draw the switch on and
    // offer the click.
    fake_->Fail<IRpcWebProtection::Method::Enable>(RCF::RcfError_AccessDenied, "needs an administrator");
    OpenSection();
    ASSERT_TRUE(PageTree::Click(MainPage, L"#web-protection-web-protection-enabled"));
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    // The user gets the page's own sentence, while the service's text "needs an administrator"
    // goes to the log.
    EXPECT_EQ(MessageBoxText(), L"Only an administrator of this computer can turn off or lower this protection.");
    EXPECT_EQ(WebSwitch(), "on enabled");
    EXPECT_EQ(logger_->Find(3000, L"needs an administrator").size(), 1u);
    ASSERT_TRUE(PageTree::Click(L"MessageBox", L"#message-box-middle"));

    fake_->Fail<IRpcWebProtection::Method::AdultContentDetectionEnable>(RCF::RcfError_AccessDenied,
                                                                        "detection needs an administrator");
    ASSERT_TRUE(PageTree::Click(MainPage, L"#web-protection-parental-control-enabled"));
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(ParentalSwitch(), "on enabled");
    ASSERT_TRUE(PageTree::Click(L"MessageBox", L"#message-box-middle"));

    // A refresh that fails at parental control's question keeps web protection's new face and the old parental
    // one; one line at 4000, the connection stays.
    ScriptWebProtection(true, true, false);
    // Replaces the scripted "initialised" reply. Web protection's chain runs first and is already
    // drawn when this question fails.
    fake_->Fail<IRpcWebProtection::Method::ParentalControlInitialized>(RCF::RcfError_FeatureNotAvailable,
                                                                       "parental control gone");
    fake_->ClearRecords();
    Emit<IRpcWebProtectionSignal::Method::Enabled>(false);
    EXPECT_EQ(WebSwitch(), "off disabled");
    EXPECT_EQ(ParentalSwitch(), "on enabled");
    // The question after the failed one is not asked, so the parental switch keeps its last face.
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::AdultContentDetectionEnabled>(), 0u);
    EXPECT_EQ(logger_->Count(4000, L"parental control gone"), 1u);
    // Unlike a refused click, a failed refresh is only logged and opens no message box.
    EXPECT_EQ(ShownLightBox(), "none");
    Ping();
    EXPECT_EQ(ShownLightBox(), "none");
}

// For a user who is no administrator each switch offers only the ways its row lets that user take: turning web
// protection or parental control off is refused, its line saying who may in the switch's own words, turning either on
// is offered; a switch that shows its module not installed or not started offers neither and its line is hidden.
TEST_F(WebProtectionTest, AUserWhoIsNoAdministratorIsOfferedNeitherSwitchsWayOff) {
    // Stays the same for all rows, so only the modules' state decides what is offered.
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(false);
    ScriptWebProtection(true, true, true);
    ScriptParentalControl(true, true);
    OpenSection();
    // Gives the drawn face followed by ", offered" or ", refused: " and the line's text, or the
    // face alone when neither way is offered.
    const auto way = [this](const wchar_t* feature) {
        return SwitchWay(MainPage, std::wstring(L"#web-protection-") + feature);
    };
    const std::string only = "on enabled, refused: Only an administrator of this computer can ";
    const struct {
        const char* name;
        bool installed, initialized, enabled, parentalInitialized, parentalEnabled;
        // Owned strings, because some values are joined at run time from `only`; a const char*
        // into such a temporary would dangle.
        std::string web;
        std::string parental;
    } rows[] = {
        {"both on", true, true, true, true, true, only + "turn off web protection.",
         only + "turn off parental control."},
        {"both off", true, true, false, true, false, "off disabled, offered", "off disabled, offered"},
        {"web protection not started, parental control on", true, false, true, true, true, "off not-initialized",
         only + "turn off parental control."},
        {"web protection on, parental control not started", true, true, true, false, true,
         only + "turn off web protection.", "off not-initialized"},
        {"not installed", false, true, true, true, true, "off not-installed", "off not-installed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptWebProtection(row.installed, row.initialized, row.enabled);
        ScriptParentalControl(row.parentalInitialized, row.parentalEnabled);
        Emit<IRpcWebProtectionSignal::Method::Enabled>(row.enabled);
        EXPECT_EQ(way(L"web-protection"), row.web);
        EXPECT_EQ(way(L"parental-control"), row.parental);
        // `rfind` with position 0 tests only the beginning: "on enabled, refused: ..." gives 0, so
        // the link stays usable although the switch-off is refused, while "off disabled, offered"
        // gives npos and the link is disabled.
        EXPECT_EQ(Disabled(MainPage, ParentalLink), row.parental.rfind("on enabled", 0) != 0);
    }
}

}  // namespace
}  // namespace CorvaneDesktopTests
