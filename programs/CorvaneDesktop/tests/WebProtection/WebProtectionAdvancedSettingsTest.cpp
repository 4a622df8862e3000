// Web protection's advanced settings page, its view and its presenter, on the whole page tree against the fake
// service.

#include "WebProtectionTestSupport.h"

#include "CorvaneDesktop/Protection/IWebProtectionCoordinator.h"
#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcReset.h"
#include "RCF/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;

const wchar_t* const SettingsPage = L"WebProtectionAdvancedSettings";
const wchar_t* const ScannerLink = L"#web-protection-advanced-settings-malware-scanner-advanced-settings";

class WebProtectionAdvancedSettingsTest : public WebProtectionPageTest {
  protected:
    using W = IRpcWebProtection::Method;
    // Connected, the section open on this page.
    void OpenSettings() {
        OpenSection();
        ASSERT_TRUE(PageTree::Click(L"WebProtection", L"#web-protection-advanced-settings"));
        ASSERT_TRUE(IsShown(SettingsPage));
    }
    std::string Part(const wchar_t* part) {
        return Switch(SettingsPage, std::wstring(L"#web-protection-advanced-settings-") + part);
    }
    // The three parts as the service answers: initialised and on, each.
    void ScriptParts(bool phishingInitialized, bool phishing, bool scannerInitialized, bool scanner,
                     bool urlsInitialized, bool urls) {
        fake_->Reply<IRpcWebProtection::Method::AntiPhishingInitialized>(phishingInitialized);
        fake_->Reply<IRpcWebProtection::Method::PhishingDetectionEnabled>(phishing);
        fake_->Reply<IRpcWebProtection::Method::MalwareScannerInitialized>(scannerInitialized);
        fake_->Reply<IRpcWebProtection::Method::MalwareScannerEnabled>(scanner);
        fake_->Reply<IRpcWebProtection::Method::MalwareUrlsInitialized>(urlsInitialized);
        fake_->Reply<IRpcWebProtection::Method::MalwareUrlsDetectionEnabled>(urls);
    }
    // What this page asked of the web protection object (the section's other pages' questions left out).
    std::vector<int> PartsAsked() {
        const std::vector<int> parts = AllPartsAsked();
        std::vector<int> asked;
        for (int id : WebIdsCalled())
            if (std::find(parts.begin(), parts.end(), id) != parts.end()) asked.push_back(id);
        return asked;
    }
    // Every part's two questions, in the order the page asks them.
    static std::vector<int> AllPartsAsked() {
        return Ids<W::AntiPhishingInitialized, W::PhishingDetectionEnabled, W::MalwareScannerInitialized,
                   W::MalwareScannerEnabled, W::MalwareUrlsInitialized, W::MalwareUrlsDetectionEnabled>();
    }
};

TEST_F(WebProtectionAdvancedSettingsTest, EachPartShowsItsOwnStateFromItsTwoQuestionsOnly) {
    ScriptWebProtection(true, true, true);
    ScriptParts(true, true, true, true, true, true);
    OpenSettings();
    const struct {
        const char* name;
        bool parts[6];
        const char* phishing;
        const char* scanner;
        const char* urls;
        std::vector<int> asked;
    } rows[] = {
        {"all on", {true, true, true, true, true, true}, "on enabled", "on enabled", "on enabled", AllPartsAsked()},
        {"anti-phishing off, scanner not initialised, malware addresses not initialised",
         {true, false, false, true, false, true},
         "off disabled",
         "off not-initialized",
         "off not-initialized",
         Ids<W::AntiPhishingInitialized, W::PhishingDetectionEnabled, W::MalwareScannerInitialized,
             W::MalwareUrlsInitialized>()},
        {"anti-phishing not initialised, scanner off, malware addresses off",
         {false, true, true, false, true, false},
         "off not-initialized",
         "off disabled",
         "off disabled",
         Ids<W::AntiPhishingInitialized, W::MalwareScannerInitialized, W::MalwareScannerEnabled,
             W::MalwareUrlsInitialized, W::MalwareUrlsDetectionEnabled>()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptParts(row.parts[0], row.parts[1], row.parts[2], row.parts[3], row.parts[4], row.parts[5]);
        fake_->ClearRecords();
        Emit<IRpcWebProtectionSignal::Method::MalwareScannerInitialized>(true);
        EXPECT_EQ(Part(L"anti-phishing"), row.phishing);
        // An engine not initialised once the service answered could not start: the page says so and why.
        EXPECT_EQ(Drawn(SettingsPage, L"#web-protection-advanced-settings-anti-phishing-not-started"),
                  std::string(row.phishing) == "off not-initialized");
        EXPECT_EQ(Part(L"malware-scanner"), row.scanner);
        EXPECT_EQ(Part(L"malware-urls"), row.urls);
        EXPECT_EQ(PartsAsked(), row.asked);
        // Installed is never asked here.
        EXPECT_EQ(CountCalls<IRpcWebProtection::Method::Installed>(), 0u);
        // The scanner's settings link is usable only while the scanner is on; it stays drawn.
        EXPECT_EQ(Disabled(SettingsPage, ScannerLink), std::string(row.scanner) != "on enabled");
        EXPECT_TRUE(Drawn(SettingsPage, ScannerLink));
    }
}

TEST_F(WebProtectionAdvancedSettingsTest, EveryReportOfThePartsAndAFinishedResetReReadAllThree) {
    ScriptWebProtection(true, true, true);
    ScriptParts(true, true, true, true, true, true);
    OpenSettings();
    const struct {
        const char* name;
        std::function<void()> raise;
    } triggers[] = {
        {"Initialized", [&] { Emit<IRpcWebProtectionSignal::Method::Initialized>(true); }},
        {"MalwareScannerInitialized", [&] { Emit<IRpcWebProtectionSignal::Method::MalwareScannerInitialized>(true); }},
        {"PhishingDetectionEnabled", [&] { Emit<IRpcWebProtectionSignal::Method::PhishingDetectionEnabled>(true); }},
        {"MalwareScannerEnabled", [&] { Emit<IRpcWebProtectionSignal::Method::MalwareScannerEnabled>(true); }},
        {"MalwareUrlsDetectionEnabled",
         [&] { Emit<IRpcWebProtectionSignal::Method::MalwareUrlsDetectionEnabled>(true); }},
        {"ResetFinished", [&] { Emit<IRpcResetSignal::Method::ResetFinished>(); }},
    };
    bool on = true;
    for (const auto& trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        on = !on;
        ScriptParts(true, on, true, !on, true, on);
        fake_->ClearRecords();
        // The value a report carries is not what is shown: the page asks.
        trigger.raise();
        EXPECT_EQ(Part(L"anti-phishing"), on ? "on enabled" : "off disabled");
        EXPECT_EQ(Part(L"malware-scanner"), on ? "off disabled" : "on enabled");
        EXPECT_EQ(Part(L"malware-urls"), on ? "on enabled" : "off disabled");
        EXPECT_EQ(PartsAsked(), AllPartsAsked());
    }
    // Web protection's Enabled re-reads the parts too (and brings the section back to its main page).
    ScriptParts(true, false, true, false, true, false);
    Emit<IRpcWebProtectionSignal::Method::Enabled>(false);
    EXPECT_EQ(Part(L"anti-phishing"), "off disabled");
    EXPECT_TRUE(IsShown(L"WebProtection"));
}

TEST_F(WebProtectionAdvancedSettingsTest, SwitchOffIsAlwaysSentSwitchOnOnlyWhileWebProtectionIsOn) {
    ScriptWebProtection(true, true, true);
    ScriptParts(true, true, true, true, true, true);
    OpenSettings();
    // Switch-off: sent whatever web protection's state, and nothing shown until the report.
    ScriptWebProtection(true, true, false);
    fake_->ClearRecords();
    ASSERT_TRUE(PageTree::Click(SettingsPage, L"#web-protection-advanced-settings-anti-phishing-enabled"));
    ASSERT_TRUE(PageTree::Click(SettingsPage, L"#web-protection-advanced-settings-malware-scanner-enabled"));
    ASSERT_TRUE(PageTree::Click(SettingsPage, L"#web-protection-advanced-settings-malware-urls-enabled"));
    EXPECT_EQ(WebIdsCalled(),
              (Ids<W::PhishingDetectionEnable, W::MalwareScannerEnable, W::MalwareUrlsDetectionEnable>()));
    EXPECT_EQ(Sent<IRpcWebProtection::Method::PhishingDetectionEnable>(), std::vector<bool>{false});
    EXPECT_EQ(Sent<IRpcWebProtection::Method::MalwareScannerEnable>(), std::vector<bool>{false});
    EXPECT_EQ(Sent<IRpcWebProtection::Method::MalwareUrlsDetectionEnable>(), std::vector<bool>{false});
    EXPECT_EQ(Part(L"malware-urls"), "on enabled");

    ScriptParts(true, false, true, false, true, false);
    Emit<IRpcWebProtectionSignal::Method::MalwareUrlsDetectionEnabled>(false);
    ASSERT_TRUE(IsShown(SettingsPage));
    ASSERT_EQ(Part(L"malware-urls"), "off disabled");
    // Switch-on with web protection off: Enabled asked, nothing sent, nothing shown.
    const wchar_t* const on[] = {L"#web-protection-advanced-settings-anti-phishing-disabled",
                                 L"#web-protection-advanced-settings-malware-scanner-disabled",
                                 L"#web-protection-advanced-settings-malware-urls-disabled"};
    fake_->ClearRecords();
    for (const wchar_t* element : on) ASSERT_TRUE(PageTree::Click(SettingsPage, element));
    EXPECT_EQ(WebIdsCalled(), (Ids<W::Enabled, W::Enabled, W::Enabled>()));
    EXPECT_EQ(ShownLightBox(), "none");
    // With web protection on: Enabled, then the setter with true.
    ScriptWebProtection(true, true, true);
    fake_->ClearRecords();
    for (const wchar_t* element : on) ASSERT_TRUE(PageTree::Click(SettingsPage, element));
    EXPECT_EQ(WebIdsCalled(), (Ids<W::Enabled, W::PhishingDetectionEnable, W::Enabled, W::MalwareScannerEnable,
                                   W::Enabled, W::MalwareUrlsDetectionEnable>()));
    EXPECT_EQ(Sent<IRpcWebProtection::Method::PhishingDetectionEnable>(), std::vector<bool>{true});
    EXPECT_EQ(Part(L"anti-phishing"), "off disabled");

    // A not-installed element does nothing here.
    fake_->ClearRecords();
    for (const wchar_t* part : {L"anti-phishing", L"malware-scanner", L"malware-urls"}) {
        Element(SettingsPage, std::wstring(L"#web-protection-advanced-settings-") + part + L"-not-installed")
            ->RemoveAttribute("hidden");
        ASSERT_TRUE(PageTree::Click(SettingsPage,
                                    std::wstring(L"#web-protection-advanced-settings-") + part + L"-not-installed"));
    }
    EXPECT_TRUE(WebIdsCalled().empty());
    EXPECT_EQ(ShownLightBox(), "none");
}

TEST_F(WebProtectionAdvancedSettingsTest, TheLinksLeadToTheMainPageAndToTheScannersSettingsWhileItIsOn) {
    ScriptWebProtection(true, true, true);
    ScriptParts(true, true, true, false, true, true);
    OpenSettings();
    ASSERT_TRUE(Disabled(SettingsPage, ScannerLink));
    EXPECT_FALSE(PageTree::Click(SettingsPage, ScannerLink));
    ScriptParts(true, true, true, true, true, true);
    Emit<IRpcWebProtectionSignal::Method::MalwareScannerEnabled>(true);
    ASSERT_TRUE(PageTree::Click(SettingsPage, ScannerLink));
    EXPECT_TRUE(IsShown(L"WebProtectionMalwareScannerAdvancedSettings"));
    Page<CorvaneDesktop::View::IWebProtectionCoordinator>(L"WebProtectionCoordinator")
        .ShowWebProtectionAdvancedSettings();
    ASSERT_TRUE(PageTree::Click(SettingsPage, L"#web-protection-advanced-settings-web-protection"));
    EXPECT_TRUE(IsShown(L"WebProtection"));
}

TEST_F(WebProtectionAdvancedSettingsTest, ARefusedSwitchOffIsToldAndAFailingRefreshKeepsOnlyThatPart) {
    ScriptWebProtection(true, true, true);
    ScriptParts(true, true, true, true, true, true);
    fake_->Fail<IRpcWebProtection::Method::MalwareScannerEnable>(RCF::RcfError_AccessDenied, "needs an administrator");
    OpenSettings();
    ASSERT_TRUE(PageTree::Click(SettingsPage, L"#web-protection-advanced-settings-malware-scanner-enabled"));
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(MessageBoxText(), L"Only an administrator of this computer can turn off or lower this protection.");
    EXPECT_EQ(Part(L"malware-scanner"), "on enabled");
    ASSERT_TRUE(PageTree::Click(L"MessageBox", L"#message-box-middle"));

    // The scanner's question fails: each part is read on its own, so only the scanner keeps its face (not the one
    // its report carries); anti-phishing and the addresses are shown anew.
    ScriptParts(true, false, true, false, true, false);
    fake_->Fail<IRpcWebProtection::Method::MalwareScannerEnabled>(RCF::RcfError_FeatureNotAvailable, "scanner gone");
    fake_->ClearRecords();
    Emit<IRpcWebProtectionSignal::Method::MalwareScannerEnabled>(false);
    EXPECT_EQ(Part(L"anti-phishing"), "off disabled");
    EXPECT_EQ(Part(L"malware-scanner"), "on enabled");
    EXPECT_EQ(Part(L"malware-urls"), "off disabled");
    EXPECT_EQ(PartsAsked(), AllPartsAsked());
    EXPECT_EQ(logger_->Count(4000, L"scanner gone"), 1u);
    EXPECT_EQ(ShownLightBox(), "none");
}

// For a user who is no administrator each part offers only the ways its row lets that user take: turning a part off
// is refused, its line saying who may in the part's own words, turning it on is offered; a part whose engine has not
// started offers neither and its line is hidden. The faces follow the service's reports.
TEST_F(WebProtectionAdvancedSettingsTest, AUserWhoIsNoAdministratorIsOfferedNoPartsWayOff) {
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(false);
    ScriptWebProtection(true, true, true);
    ScriptParts(true, true, true, true, true, true);
    OpenSettings();
    const auto way = [this](const wchar_t* feature) {
        return SwitchWay(SettingsPage, std::wstring(L"#web-protection-advanced-settings-") + feature);
    };
    const std::string only = "on enabled, refused: Only an administrator of this computer can ";
    EXPECT_EQ(way(L"anti-phishing"), only + "turn off phishing protection.");
    EXPECT_EQ(way(L"malware-scanner"), only + "turn off the web malware scanner.");
    EXPECT_EQ(way(L"malware-urls"), only + "turn off the check of malicious addresses.");
    EXPECT_TRUE(Element(SettingsPage, L"#web-protection-advanced-settings-anti-phishing-enabled")
                    ->HasAttribute("aria-describedby"));

    ScriptParts(false, false, true, false, true, true);
    Emit<IRpcWebProtectionSignal::Method::MalwareScannerEnabled>(false);
    EXPECT_EQ(way(L"anti-phishing"), "off not-initialized");
    EXPECT_EQ(way(L"malware-scanner"), "off disabled, offered");
    EXPECT_EQ(way(L"malware-urls"), only + "turn off the check of malicious addresses.");
    EXPECT_FALSE(Element(SettingsPage, L"#web-protection-advanced-settings-malware-scanner-disabled")
                     ->HasAttribute("aria-describedby"));
}

}  // namespace
}  // namespace CorvaneDesktopTests
