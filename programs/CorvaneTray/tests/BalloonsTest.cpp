// The balloons: when each shows, with what texts, and what takes it down; on their windows alone.

#include "NotificationTestSupport.h"

#include "CorvaneTray/Start/Main.h"
#include "DllHelper/DllObject.h"
#include "MarkupFrame/IElementList.h"
#include "MarkupFrame/ITestDriver.h"
#include "MessageCatalogue.h"
#include "StringHelper/StringHelper.h"

namespace CorvaneTrayTests {
namespace {

using namespace std::chrono_literals;
using CorvaneCommon::ScanMode;
using CorvaneCommon::ScanType;
using CorvaneServiceKernel::IRpcApplication;
using CorvaneServiceKernel::IRpcAvcEngine;
using CorvaneServiceKernel::IRpcGamingMode;
using CorvaneServiceKernel::IRpcNotice;
using CorvaneServiceKernel::IRpcPromo;
using CorvaneServiceKernel::IRpcRealTimeProtection;
using CorvaneServiceKernel::IRpcScanner;

// For tests that ask whether an event put a balloon on its window; no notification server takes
// part.
class BalloonsTest : public BalloonTest {
  protected:
    // After an event: what the display thread did.
    bool Shown(const std::wstring& page) {
        // Without this wait a check for a hidden balloon could pass just because the display had
        // not acted yet.
        clock_->Settle();
        return Visible(page);
    }
};

// Setting the text of a selector that finds nothing changes nothing and reports nothing, so a
// misspelt id would leave a balloon without its text. This test makes such a mismatch between page
// and code visible.
TEST_F(BalloonsTest, EveryBalloonPageLoadsAndEachBoundSelectorFindsOneElement) {
    Open();
    // Page files, not page names, each with the selectors that must be found in it.
    const std::vector<std::pair<std::wstring, std::vector<std::wstring>>> pages = {
        {L"ScanStartedBaloon.htm",
         {L"#scan-started-baloon-text", L"#scan-started-baloon-body", L"#scan-started-baloon-view-details",
          L"#scan-started-baloon-close"}},
        {L"ThreatDetectedBaloon.htm", {L"#threat-detected-baloon-view-details", L"#threat-detected-baloon-close"}},
        {L"RealTimeProtectionBaloon.htm",
         {L"#real-time-protection-baloon-text", L"#real-time-protection-baloon-path",
          L"#real-time-protection-baloon-close"}},
        {L"RealTimeProtectionBaloonError.htm",
         {L"#real-time-protection-baloon-error-text", L"#real-time-protection-baloon-error-path",
          L"#real-time-protection-baloon-error-close"}},
        {L"ActiveVirusControlBalloon.htm",
         {L"#active-virus-control-balloon-description", L"#active-virus-control-balloon-path",
          L"#active-virus-control-balloon-close"}},
        {L"NoticeBalloon.htm", {L"#notice-balloon-view-details", L"#notice-balloon-close"}},
        {L"PromotionBalloon.htm", {L"#promotion-balloon-view-details", L"#promotion-balloon-close"}},
    };
    for (const auto& page : pages) {
        const auto document = driver_->FindPage(page.first);
        ASSERT_TRUE(document) << StringHelper::ToNarrow(page.first);
        // An empty string means the page loaded without an error.
        EXPECT_EQ(driver_->PageError(document), L"") << StringHelper::ToNarrow(page.first);
        for (const std::wstring& selector : page.second)
            EXPECT_EQ(document->QuerySelectorAll(selector)->Count(), 1u) << StringHelper::ToNarrow(selector);
        // Every page names what its notification says.
        EXPECT_EQ(document->QuerySelectorAll(L"[notification=summary]")->Count(), 1u);
        // The elements marked this way supply the summary and the body, so two of them would leave
        // the text ambiguous.
        EXPECT_EQ(document->QuerySelectorAll(L"[notification=body]")->Count(), 1u);
        // The start makes the windows but shows none of them.
        EXPECT_FALSE(Visible(page.first));
    }
    EXPECT_TRUE(driver_->TakeProblems().empty());
}

TEST_F(BalloonsTest, AScanIsAnnouncedWhenAutomaticOrStartedFromTheContextMenu) {
    Open();
    // An empty text marks a scan that must not be announced.
    struct Case {
        ScanMode::Enum mode;
        ScanType::Enum type;
        std::wstring text;
    };
    // An automatic scan is announced whatever its type, a manual one when it came from the context
    // menu. The last row meets both conditions and still gives one plain title.
    const Case cases[] = {{ScanMode::Manual, ScanType::Quick, L""},
                          {ScanMode::Manual, ScanType::Full, L""},
                          {ScanMode::Automatic, ScanType::Quick, L"Quick scan started"},
                          {ScanMode::Automatic, ScanType::Custom, L"Custom scan started"},
                          {ScanMode::Manual, ScanType::ContextMenu, L"Context Menu scan started"},
                          {ScanMode::Automatic, ScanType::ContextMenu, L"Context Menu scan started"}};
    for (const Case& one : cases) {
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStarted>(one.mode, one.type);
        EXPECT_EQ(Shown(L"ScanStartedBaloon.htm"), !one.text.empty()) << one.mode << " " << one.type;
        if (!one.text.empty()) {
            EXPECT_EQ(Text(L"ScanStartedBaloon.htm", L"#scan-started-baloon-text"), one.text);
            EXPECT_EQ(Text(L"ScanStartedBaloon.htm", L"#scan-started-baloon-body"),
                      L"Corvane Antivirus is scanning your computer.");
            // The end of a scan that ran to it says nothing more, and the next scan starts anew.
            Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t{1});
            Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::Close>();
            EXPECT_FALSE(Visible(L"ScanStartedBaloon.htm"));
        } else {
            // A scan it did not announce: its stop is no balloon either.
            Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStopped>(std::uint64_t{1});
            // The stop is told in place of an announcement; without one there is nothing to
            // correct.
            EXPECT_FALSE(Shown(L"ScanStartedBaloon.htm"));
        }
    }
}

// A scan the balloon announced that did not run to its end is told in its place, with what it covered: never as
// a scan that simply ended.
TEST_F(BalloonsTest, AnAnnouncedScanThatDoesNotRunToItsEndIsToldWithTheFilesItScanned) {
    using CorvaneServiceKernel::IRpcScannerHistory;
    using CorvaneServiceKernel::IRpcScannerSignal;
    using CorvaneServiceKernel::ScannerHistoryReport;
    // The handler holds this by reference, so a row changes the next report's count by assigning
    // it, without a new handler.
    std::uint64_t reportFiles = 0;
    fake_->On<IRpcScannerHistory::Method::QueryReport>([&](std::uint64_t& id, ScannerHistoryReport& report) {
        report.Id = id;
        report.End = ScannerHistoryReport::Stopped;
        report.FilesScanned = reportFiles;
    });
    Open();
    // The count comes from the stored report when it can be read and otherwise from the last
    // progress signal. The first row gives 40 by progress and 52 by report and expects 52; the
    // last has the same numbers but no readable report and expects 40.
    const struct {
        const char* name;
        ScanMode::Enum mode;
        ScanType::Enum type;
        std::uint64_t progressFiles;
        // 1 stopped (report 7 holds reportFiles), 2 failed.
        int end;
        std::uint64_t reportFiles;
        // False: the history refuses QueryReport from this row on.
        bool historyAnswers;
        const wchar_t* title;
        const wchar_t* body;
    } rows[] = {
        {"an automatic scan stopped: the report's count", ScanMode::Automatic, ScanType::Full, 40, 1, 52, true,
         L"Scan stopped", L"The scan was stopped before its end: 52 files were scanned; the rest was not scanned."},
        {"a file-manager scan stopped after one file", ScanMode::Manual, ScanType::ContextMenu, 0, 1, 1, true,
         L"Scan stopped", L"The scan was stopped before its end: 1 file was scanned; the rest was not scanned."},
        {"an automatic scan that failed, with the service's reason", ScanMode::Automatic, ScanType::Quick, 12, 2, 0,
         true, L"Scan failed",
         L"The scan failed: the scan's report could not be stored: the service's data disk is full. 12 files were "
         L"scanned; the rest was not scanned."},
        {"stopped, the history unreadable: the last progress report's count", ScanMode::Automatic, ScanType::Quick, 40,
         1, 52, false, L"Scan stopped",
         L"The scan was stopped before its end: 40 files were scanned; the rest was not scanned."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reportFiles = row.reportFiles;
        // This failure replaces the handler above and is not undone, so the row that needs it has
        // to be the last.
        if (!row.historyAnswers) fake_->Fail<IRpcScannerHistory::Method::QueryReport>(RCF::RcfError_AccessDenied, "no");
        Emit<IRpcScannerSignal::Method::ScanStarted>(row.mode, row.type);
        ASSERT_TRUE(Shown(L"ScanStartedBaloon.htm"));
        // The announcement is taken down first: the bad end must be told even when the balloon is
        // no longer up.
        Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::Close>();
        ASSERT_FALSE(Visible(L"ScanStartedBaloon.htm"));
        CorvaneServiceKernel::ScannerProgress progress;
        progress.FilesScanned = row.progressFiles;
        // Sent in every row, also where the report's count must win over it.
        Emit<IRpcScannerSignal::Method::ScanProgressChanged>(progress);
        // The stop carries the report's id. The failure carries 0 and a reason, and its body takes
        // the count from progress: 12 files in the third row, although reportFiles is 0.
        if (row.end == 1)
            Emit<IRpcScannerSignal::Method::ScanStopped>(std::uint64_t{7});
        else
            Emit<IRpcScannerSignal::Method::ScanFailed>(
                std::uint64_t{0},
                std::wstring(L"the scan's report could not be stored: the service's data disk is full"));
        ASSERT_TRUE(Shown(L"ScanStartedBaloon.htm"));
        EXPECT_EQ(Text(L"ScanStartedBaloon.htm", L"#scan-started-baloon-text"), row.title);
        EXPECT_EQ(Text(L"ScanStartedBaloon.htm", L"#scan-started-baloon-body"), row.body);
        // Hides the balloon again, so that a wrongly repeated message would be seen as a new
        // showing.
        Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::Close>();
        // Told once: a second end signal of the same run shows nothing.
        Emit<IRpcScannerSignal::Method::ScanFailed>(std::uint64_t{0}, std::wstring(L"again"));
        EXPECT_FALSE(Shown(L"ScanStartedBaloon.htm"));
    }
    // In gaming mode the end is not shown, as the start was not.
    fake_->Reply<CorvaneServiceKernel::IRpcGamingMode::Method::Enabled>(true);
    // The fake's reply and the signal are both changed, so the tray learns the same state whether
    // it asks or listens.
    Emit<CorvaneServiceKernel::IRpcGamingModeSignal::Method::Enabled>(true);
    // Start and stop both fall within gaming mode; the earlier rows showed that the same pair
    // outside it gives a balloon.
    Emit<IRpcScannerSignal::Method::ScanStarted>(ScanMode::Automatic, ScanType::Quick);
    Emit<IRpcScannerSignal::Method::ScanStopped>(std::uint64_t{7});
    EXPECT_FALSE(Shown(L"ScanStartedBaloon.htm"));
}

// Separates what opens the desktop from what ends the balloon: the details link and the scan's end
// both leave it up, and the close button hides it.
TEST_F(BalloonsTest, TheFirstThreatOfAScanIsAnnouncedAndViewDetailsOpensTheScanPageAndLeavesItUp) {
    Open();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ThreatDetected>();
    ASSERT_TRUE(Shown(L"ThreatDetectedBaloon.htm"));
    ASSERT_TRUE(ClickOn(L"ThreatDetectedBaloon.htm", L"#threat-detected-baloon-view-details"));
    // The desktop program is a process of its own, so up to 20 seconds are allowed for its start
    // to be recorded.
    EXPECT_EQ(DesktopStarts(1, 20s), (std::vector<std::string>{"start:--show-scan"}));
    EXPECT_TRUE(Visible(L"ThreatDetectedBaloon.htm"));
    // The scan's end leaves it; the close button takes it down.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t{1});
    EXPECT_TRUE(Visible(L"ThreatDetectedBaloon.htm"));
    ASSERT_TRUE(ClickOn(L"ThreatDetectedBaloon.htm", L"#threat-detected-baloon-close"));
    EXPECT_FALSE(Visible(L"ThreatDetectedBaloon.htm"));
}

TEST_F(BalloonsTest, ARealTimeDetectionShowsItsTitleAndPathLine) {
    Open();
    // The callback number picks the signal in the loop below: 3 quarantined, 4 disinfected, 5
    // deleted. An empty line means that no balloon is expected.
    struct Case {
        int callback;
        std::wstring path;
        std::wstring threat;
        std::wstring title;
        std::wstring line;
    };
    // A missing threat name shortens the line to the path, while a missing path suppresses the
    // balloon, even with a threat name given.
    const Case cases[] = {
        {3, L"/home/a.exe", L"EICAR", L"THREAT QUARANTINED!", L"/home/a.exe | EICAR"},
        {4, L"/home/b.exe", L"EICAR", L"THREAT DISINFECTED!", L"/home/b.exe | EICAR"},
        {5, L"/home/c.exe", L"", L"THREAT DELETED!", L"/home/c.exe"},
        {3, L"", L"EICAR", L"", L""},
    };
    const std::wstring page = L"RealTimeProtectionBaloon.htm";
    for (const Case& one : cases) {
        if (one.callback == 3)
            Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatQuarantined>(one.path, one.threat);
        if (one.callback == 4)
            Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatDisinfected>(one.path, one.threat);
        if (one.callback == 5)
            Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatDeleted>(one.path, one.threat);
        EXPECT_EQ(Shown(page), !one.line.empty()) << StringHelper::ToNarrow(one.path);
        // Nothing was shown, so there are no texts to compare and nothing to close.
        if (one.line.empty()) continue;
        EXPECT_EQ(Text(page, L"#real-time-protection-baloon-text"), one.title);
        EXPECT_EQ(Text(page, L"#real-time-protection-baloon-path"), one.line);
        // Each shown case is closed, so the next one has to bring the balloon up by itself.
        Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::Close>();
        EXPECT_FALSE(Visible(page));
    }
    Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatQuarantined>(std::wstring(L"/home/a.exe"),
                                                                                        std::wstring(L"EICAR"));
    ASSERT_TRUE(Shown(page));
    // The title is the link to the history here, and following it leaves the balloon up.
    ASSERT_TRUE(ClickOn(page, L"#real-time-protection-baloon-text"));
    EXPECT_EQ(DesktopStarts(1, 20s), (std::vector<std::string>{"start:--show-rtp-history"}));
    EXPECT_TRUE(Visible(page));
}

TEST_F(BalloonsTest, AFailedCleaningNamesWhatFailedAndAnUnknownActionIsLoggedAndShownWithoutTitle) {
    Open();
    const std::wstring page = L"RealTimeProtectionBaloonError.htm";
    // The value 5 has no title of its own. The balloon still appears with the path line, so the
    // person learns of the failure even when the action cannot be named.
    const std::pair<CorvaneAntiMalwareEngine::ScanAction::Enum, std::wstring> cases[] = {
        {CorvaneAntiMalwareEngine::ScanAction::QuarMove, L"Failed to quarantine"},
        {CorvaneAntiMalwareEngine::ScanAction::Disinfect, L"Failed to disinfect"},
        {CorvaneAntiMalwareEngine::ScanAction::Enum(5), L""}};
    for (const auto& one : cases) {
        Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ScanFailed>(
            one.first, std::wstring(L"/home/a.exe"), std::wstring(L"EICAR"));
        ASSERT_TRUE(Shown(page));
        EXPECT_EQ(Text(page, L"#real-time-protection-baloon-error-text"), one.second);
        EXPECT_EQ(Text(page, L"#real-time-protection-baloon-error-path"), L"/home/a.exe | EICAR");
        // Closing between the cases keeps a balloon left over from one case from passing the check
        // of the next.
        ASSERT_TRUE(ClickOn(page, L"#real-time-protection-baloon-error-close"));
    }
    // One line for three failures: the two known actions log nothing of the kind.
    EXPECT_EQ(logger_->Count(4000, L"Unknown scan action. Action=5"), 1u);
    // A known action this time, so the empty path alone is what keeps the balloon away.
    Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ScanFailed>(
        CorvaneAntiMalwareEngine::ScanAction::QuarMove, std::wstring(), std::wstring(L"x"));
    EXPECT_FALSE(Shown(page));
}

// Two signals feed this balloon, a blocked exploit and a killed process, and they differ in the
// description line.
TEST_F(BalloonsTest, TheBehaviourMonitorsBlocksAreShownButAnAllowedExploitIsNot) {
    Open();
    const std::wstring page = L"ActiveVirusControlBalloon.htm";
    // Action 0 is the allowed exploit and shows nothing; 1 and 2 give the same text.
    for (const int action : {0, 1, 2}) {
        // The path on the balloon is the first argument; the short strings after it do not appear
        // there.
        Emit<CorvaneServiceKernel::IRpcAvcEngineSignal::Method::ExploitAlert>(
            std::wstring(L"/usr/bin/app"), std::wstring(L"b"), std::wstring(L"c"), std::wstring(L"d"), true, false,
            CorvaneAvcEngine::ExploitAction::Enum(action));
        EXPECT_EQ(Shown(page), action != 0) << action;
        if (action == 0) continue;
        EXPECT_EQ(Text(page, L"#active-virus-control-balloon-description"), L"Exploit blocked");
        EXPECT_EQ(Text(page, L"#active-virus-control-balloon-path"), L"/usr/bin/app");
        ASSERT_TRUE(ClickOn(page, L"#active-virus-control-balloon-close"));
    }
    // The process id is not part of the texts; the path is what the person sees.
    Emit<CorvaneServiceKernel::IRpcAvcEngineSignal::Method::InfectedProcessKilled>(std::uint32_t{42},
                                                                                   std::wstring(L"/usr/bin/bad"));
    ASSERT_TRUE(Shown(page));
    EXPECT_EQ(Text(page, L"#active-virus-control-balloon-description"), L"Malicious application blocked");
    EXPECT_EQ(Text(page, L"#active-virus-control-balloon-path"), L"/usr/bin/bad");
    ASSERT_TRUE(ClickOn(page, L"#active-virus-control-balloon-close"));
    // As with the real-time balloons, an empty path gives no balloon.
    Emit<CorvaneServiceKernel::IRpcAvcEngineSignal::Method::InfectedProcessKilled>(std::uint32_t{42}, std::wstring());
    EXPECT_FALSE(Shown(page));
}

// Three balloons with different presenters are tried under one setting, so a presenter that
// ignores gaming mode is found.
TEST_F(BalloonsTest, GamingModeDropsEveryBalloonUntilItIsOffAgain) {
    // Set before Open, so the mode is on from the start and no signal is needed to learn it.
    fake_->Reply<IRpcGamingMode::Method::Enabled>(true);
    Open();
    Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatQuarantined>(std::wstring(L"/home/a.exe"),
                                                                                        std::wstring(L"x"));
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ThreatDetected>();
    Emit<CorvaneServiceKernel::IRpcAvcEngineSignal::Method::InfectedProcessKilled>(std::uint32_t{1},
                                                                                   std::wstring(L"/usr/bin/bad"));
    EXPECT_FALSE(Shown(L"RealTimeProtectionBaloon.htm"));
    EXPECT_FALSE(Shown(L"ThreatDetectedBaloon.htm"));
    EXPECT_FALSE(Shown(L"ActiveVirusControlBalloon.htm"));
    // Here the signal alone changes the state: the fake's reply still says on, and the next
    // detection is shown all the same.
    Emit<CorvaneServiceKernel::IRpcGamingModeSignal::Method::Enabled>(false);
    Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::ThreatQuarantined>(std::wstring(L"/home/a.exe"),
                                                                                        std::wstring(L"x"));
    EXPECT_TRUE(Shown(L"RealTimeProtectionBaloon.htm"));
}

// The notice and the promotion balloon share their presenter; each case runs for both.
class AnnouncementTest : public BalloonsTest, public ::testing::WithParamInterface<int> {
  protected:
    // Parameter 0 is the notice and 1 the promotion; the helpers below branch on this, so the test
    // bodies can stay common.
    bool Notice() const { return GetParam() == 0; }
    std::wstring Page() const { return Notice() ? L"NoticeBalloon.htm" : L"PromotionBalloon.htm"; }
    std::wstring Name() const { return Notice() ? L"notice" : L"promo"; }
    // Sets the service's answer to whether the current announcement has been shown before.
    void Showed(bool showed) {
        if (Notice())
            fake_->Reply<IRpcNotice::Method::GetCurrentNoticeShowed>(showed);
        else
            fake_->Reply<IRpcPromo::Method::GetCurrentPromoShowed>(showed);
    }
    void Available() {
        if (Notice())
            Emit<CorvaneServiceKernel::IRpcNoticeSignal::Method::NoticeAvailable>(CorvaneServiceKernel::Notice());
        else
            Emit<CorvaneServiceKernel::IRpcPromoSignal::Method::PromoAvailable>(CorvaneServiceKernel::Promo());
    }
    void NoneAvailable() {
        if (Notice())
            Emit<CorvaneServiceKernel::IRpcNoticeSignal::Method::NoNoticeAvailable>();
        else
            Emit<CorvaneServiceKernel::IRpcPromoSignal::Method::NoPromoAvailable>();
    }
    // How often the tray told the service that the current announcement has now been shown.
    std::size_t Reported() const {
        return Notice() ? CountCalls<IRpcNotice::Method::SetCurrentNoticeShowed>()
                        : CountCalls<IRpcPromo::Method::SetCurrentPromoShowed>();
    }
    // How often the tray asked the service to look for an announcement.
    std::size_t Checks() const {
        return Notice() ? CountCalls<IRpcNotice::Method::CheckForNotice>()
                        : CountCalls<IRpcPromo::Method::CheckForPromo>();
    }
};

// Three rounds: a new announcement, one already shown, and a new one during gaming mode. The first
// alone is displayed and reported, so the report count stays at 1 to the end.
TEST_P(AnnouncementTest, AnAnnouncementIsShownOnceOutsideGamingModeAndItsAbsenceTakesItDown) {
    Showed(false);
    Open();
    Available();
    ASSERT_TRUE(Shown(Page()));
    EXPECT_EQ(Reported(), 1u);
    // The log line carries both conditions of the decision, with 0 for no, and is written whether
    // or not the balloon is shown.
    EXPECT_EQ(logger_->Count(2000, Name() + L" available. gaming mode enabled: 0. " + Name() + L" showed: 0"), 1u);
    NoneAvailable();
    EXPECT_FALSE(Visible(Page()));

    // With gaming mode still off, the service's answer alone keeps the balloon away.
    Showed(true);
    Available();
    EXPECT_FALSE(Shown(Page()));
    EXPECT_EQ(Reported(), 1u);

    // Back to not shown, so that gaming mode is the single reason in this round.
    Showed(false);
    Emit<CorvaneServiceKernel::IRpcGamingModeSignal::Method::Enabled>(true);
    Available();
    EXPECT_FALSE(Shown(Page()));
    // A suppressed announcement is not reported as shown, so the service does not count it as
    // seen.
    EXPECT_EQ(Reported(), 1u);
    EXPECT_EQ(logger_->Count(2000, Name() + L" available. gaming mode enabled: 1. " + Name() + L" showed: 0"), 1u);
}

TEST_P(AnnouncementTest, ALanguageChangeAsksForANewCheckOnlyWhileAnAnnouncementIsKnown) {
    // Called before Open; the test needs the real director to change the language.
    UseLocalization();
    // An announcement already shown is not displayed again but still counts as known, so the check
    // can be tested without a balloon on the screen.
    Showed(true);
    Open();
    const auto director = CorvaneTray::Main::Instance()->LocalizationDirector();
    ASSERT_TRUE(director);
    // The first change comes before any announcement, so there is no text to fetch again and no
    // check is made.
    ASSERT_TRUE(director->SetCurrentLocale(2));
    RunUntilIdle();
    EXPECT_EQ(Checks(), 0u);
    Available();
    // Now an announcement is known and its text belongs to the old language, so one check goes
    // out.
    ASSERT_TRUE(director->SetCurrentLocale(1));
    RunUntilIdle();
    EXPECT_EQ(Checks(), 1u);
    // The request carries the code of the language just chosen, not that of the one before.
    const std::string code = director->CurrentLocale()->Code();
    if (Notice())
        EXPECT_EQ((CallArguments<IRpcNotice::Method::CheckForNotice>()),
                  (std::vector<std::tuple<std::string>>{{code}}));
    else
        EXPECT_EQ((CallArguments<IRpcPromo::Method::CheckForPromo>()), (std::vector<std::tuple<std::string>>{{code}}));
    // Forgets the announcement: the next language change leaves the count at 1.
    NoneAvailable();
    ASSERT_TRUE(director->SetCurrentLocale(2));
    RunUntilIdle();
    EXPECT_EQ(Checks(), 1u);
}

TEST_P(AnnouncementTest, TheSchedulersReCheckAsksInTheTraysLanguageAndViewDetailsOpensTheDesktop) {
    UseLocalization();
    Showed(false);
    Open();
    if (Notice())
        Emit<CorvaneServiceKernel::IRpcNoticeSignal::Method::CheckForNoticeByScheduler>();
    else
        Emit<CorvaneServiceKernel::IRpcPromoSignal::Method::CheckForPromoByScheduler>();
    // The check goes out although no announcement is known, unlike the one that follows a language
    // change.
    EXPECT_EQ(Checks(), 1u);
    Available();
    ASSERT_TRUE(Shown(Page()));
    ASSERT_TRUE(ClickOn(Page(), Notice() ? L"#notice-balloon-view-details" : L"#promotion-balloon-view-details"));
    // Nothing after the colon: the desktop is started without a switch, and the page request to
    // the service names the page instead.
    EXPECT_EQ(DesktopStarts(1, 20s), (std::vector<std::string>{"start:"}));
    EXPECT_EQ((CallArguments<IRpcApplication::Method::ShowPage>()),
              (std::vector<std::tuple<CorvaneServiceKernel::Page::Enum>>{{CorvaneServiceKernel::Page::Home}}));
    EXPECT_TRUE(Visible(Page()));
}

INSTANTIATE_TEST_SUITE_P(NoticeAndPromotion, AnnouncementTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace CorvaneTrayTests

namespace CorvaneTrayTests {
namespace {

// The tray skin with a German catalogue whose scan sentence lost its placeholder.
class BrokenGermanSkin : public CorvaneDesktopTest::MemoryStorage {
  public:
    // Wraps the real skin and adds one catalogue in memory. The German sentence has no %1%, so the
    // translated scan type has no place to go.
    explicit BrokenGermanSkin(boost::intrusive_ptr<StorageCommon::IStorage> skin) : skin_(std::move(skin)) {
        Put(L"locale/de/LC_MESSAGES/CorvaneTray.mo",
            LocalizationTest::MessageCatalogue({{"%1% scan started", "Suche gestartet"}, {"Quick", "Schnell"}}));
    }
    // The catalogue in memory wins over the wrapped skin, and files it does not hold come from
    // there.
    bool Exists(const std::wstring& path) override { return MemoryStorage::Exists(path) || skin_->Exists(path); }
    std::string Read(const std::wstring& path) override {
        return MemoryStorage::Exists(path) ? MemoryStorage::Read(path) : skin_->Read(path);
    }

  private:
    const boost::intrusive_ptr<StorageCommon::IStorage> skin_;
};

// The normal balloon set-up with its skin exchanged; the base's skin is still used underneath, so
// the pages load as usual.
class BrokenTranslationTest : public BalloonTest {
  protected:
    boost::intrusive_ptr<StorageCommon::IStorage> Skin() override {
        return DllHelper::Create<BrokenGermanSkin>(BalloonTest::Skin());
    }
};

TEST_F(BrokenTranslationTest, AScanSentenceWithoutItsPlaceholderIsLoggedAndShowsNothing) {
    UseLocalization();
    Open();
    const auto director = CorvaneTray::Main::Instance()->LocalizationDirector();
    ASSERT_TRUE(director);
    // Looks the id up by the language code instead of assuming a number.
    ASSERT_TRUE(director->SetCurrentLocale(director->FindLocale("de")->Id()));
    // Lets the language change take effect before the scan starts, so that the broken sentence is
    // the one used.
    RunUntilIdle();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStarted>(ScanMode::Automatic, ScanType::Quick);
    // The balloon must have had its chance to appear before its absence is checked.
    clock_->Settle();
    EXPECT_FALSE(Visible(L"ScanStartedBaloon.htm"));
    const auto lines = logger_->Find(4000, L"");
    // One error for one failed announcement; the size is asserted first because the next line
    // reads the entry.
    ASSERT_EQ(lines.size(), 1u);
    // The error names the event handler, so the failure was caught there and did not travel
    // further up.
    EXPECT_EQ(lines[0].function, "CorvaneTray::Presenter::ScanStartedBaloon::AttachEvents");
}

}  // namespace
}  // namespace CorvaneTrayTests
