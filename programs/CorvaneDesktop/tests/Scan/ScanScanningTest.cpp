// The scan captions, the scan pages' time and path texts, and the scanning page against the fake service.

#include "CorvaneAntiMalwareEngine/ObjectStatus.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Scan/ScanEstimate.h"
#include "CorvaneDesktop/Scan/ScanTexts.h"
#include "CorvaneDesktop/ScanMode.h"
#include "CorvaneDesktop/ScanType.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "Localization/IDirector.h"
#include "MessageCatalogue.h"
#include "ScanPagesTestSupport.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>
#include <boost/locale/generator.hpp>
#include <boost/locale/gnu_gettext.hpp>

#include <unistd.h>

#include <gtest/gtest.h>

#include <locale>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::ScanCoordinator;
using CorvaneDesktop::View::ScanTexts;
using CorvaneServiceKernel::IRpcScanner;
using ScanMode = CorvaneCommon::ScanMode;
using ScanType = CorvaneCommon::ScanType;

// A German interface language with the captions translated, the program's global locale while it lives.
class GermanCaptions {
  public:
    GermanCaptions() : saved_(std::locale()) {
        const std::string catalogue =
            LocalizationTest::MessageCatalogue({{"Manual", "Manuell"},
                                                {"Automatic", "Automatisch"},
                                                {"Quick", "Schnell"},
                                                {"Full", "Vollst\xc3\xa4ndig"},
                                                {"Custom", "Benutzerdefiniert"},
                                                {"Context Menu", "Kontextmen\xc3\xbc"},
                                                {"Initializing...", "Wird initialisiert..."}});
        boost::locale::gnu_gettext::messages_info info;
        info.language = "de";
        info.encoding = "UTF-8";
        info.paths.push_back("locale");
        info.domains.push_back(boost::locale::gnu_gettext::messages_info::domain("CorvaneDesktop"));
        info.callback = [catalogue](const std::string& file, const std::string&) {
            return file.find("/de/") != std::string::npos ? std::vector<char>(catalogue.begin(), catalogue.end())
                                                          : std::vector<char>();
        };
        const std::locale base = boost::locale::generator()("de_DE.UTF-8");
        const std::locale narrow(base, boost::locale::gnu_gettext::create_messages_facet<char>(info));
        std::locale::global(std::locale(narrow, boost::locale::gnu_gettext::create_messages_facet<wchar_t>(info)));
    }
    ~GermanCaptions() { std::locale::global(saved_); }

  private:
    const std::locale saved_;
};

TEST(ScanCaptionsTest, ModesAndTypesHaveAnEnglishAndATranslatedTextAndValuesOutsideTheTablesNone) {
    const GermanCaptions german;
    const std::vector<std::tuple<int, std::wstring, std::wstring>> modes = {
        {0, L"Manual", L"Manuell"}, {1, L"Automatic", L"Automatisch"}, {2, L"", L""}, {-1, L"", L""}};
    for (const auto& [value, english, shown] : modes) {
        EXPECT_EQ(ScanMode::ToEnglishString(static_cast<ScanMode::Enum>(value)), english) << value;
        EXPECT_EQ(CorvaneDesktop::ScanMode::ToString(static_cast<ScanMode::Enum>(value)), shown) << value;
    }
    const std::vector<std::tuple<int, std::wstring, std::wstring>> types = {{0, L"Quick", L"Schnell"},
                                                                            {1, L"Full", L"Vollst\u00e4ndig"},
                                                                            {2, L"Custom", L"Benutzerdefiniert"},
                                                                            {3, L"Context Menu", L"Kontextmen\u00fc"},
                                                                            {4, L"", L""}};
    for (const auto& [value, english, shown] : types) {
        EXPECT_EQ(ScanType::ToEnglishString(static_cast<ScanType::Enum>(value)), english) << value;
        EXPECT_EQ(CorvaneDesktop::ScanType::ToString(static_cast<ScanType::Enum>(value)), shown) << value;
    }
    using Status = CorvaneAntiMalwareEngine::ObjectStatus;
    EXPECT_EQ(Status::ToString(static_cast<Status::Enum>(10)), L"PasswordProtected");
    EXPECT_EQ(Status::ToString(static_cast<Status::Enum>(12)), L"");
}

TEST(ScanTextsTest, DurationsEstimatesAndPaths) {
    using boost::posix_time::milliseconds;
    using boost::posix_time::seconds;
    const std::vector<std::pair<boost::posix_time::time_duration, std::wstring>> durations = {
        {seconds(0), L"00:00:00"},
        {seconds(59), L"00:00:59"},
        {seconds(3725), L"01:02:05"},
        {seconds(90000), L"25:00:00"},
        {seconds(360000), L"100:00:00"},
        {seconds(-61), L"-00:01:01"},
        {milliseconds(1500), L"00:00:01.500000"}};
    for (const auto& [duration, text] : durations)
        EXPECT_EQ(ScanTexts::Duration(duration), text) << StringHelper::ToNarrow(text);

    const std::vector<std::pair<std::uint64_t, std::wstring>> estimates = {
        {0, L"Less than a minute"}, {59, L"Less than a minute"}, {60, L"00:01:00"},   {61, L"00:01:30"},
        {90, L"00:01:30"},          {119, L"00:02:00"},          {251, L"00:04:30"},  {3600, L"01:00:00"},
        {5430, L"01:30:30"}};
    for (const auto& [estimate, text] : estimates) EXPECT_EQ(ScanTexts::Estimate(estimate), text) << estimate;

    // How long a scan ran: part of a second is never none.
    const std::vector<std::pair<boost::posix_time::time_duration, std::wstring>> runs = {
        {seconds(0), L"Less than a second"},
        {milliseconds(400), L"Less than a second"},
        {milliseconds(1900), L"00:00:01"},
        {seconds(3725), L"01:02:05"},
        {seconds(-5), L"-00:00:05"}};
    for (const auto& [run, text] : runs) EXPECT_EQ(ScanTexts::RunDuration(run), text) << StringHelper::ToNarrow(text);

    const std::vector<std::pair<std::wstring, std::wstring>> paths = {
        {L"\\\\?\\C:\\Windows\\notepad.exe", L"C:\\Windows\\notepad.exe"},
        {L"\\\\?\\UNC\\server\\share\\a.txt", L"UNC\\server\\share\\a.txt"},
        {L"/home/user/\\\\?\\a", L"/home/user/\\\\?\\a"},
        {L"C:\\a.txt", L"C:\\a.txt"},
        {L"", L""},
        // A right-to-left override would make "photo\u202Egnp.exe" read "photo" + "exe.png".
        {L"/tmp/photo\u202Egnp.exe", L"/tmp/photo\\u202Egnp.exe"},
        {L"/tmp/a\nb\tc\x7f\x1b[31m", L"/tmp/a\\x0Ab\\x09c\\x7F\\x1B[31m"},
        {L"/tmp/\u2067x\u2069\u200Fy\uFEFF", L"/tmp/\\u2067x\\u2069\\u200Fy\\uFEFF"},
        {L"/tmp/bücher/日本.txt", L"/tmp/bücher/日本.txt"}};
    for (const auto& [path, shown] : paths) EXPECT_EQ(ScanTexts::ShownPath(path), shown);
}

class ScanScanningTest : public ScanPageTest {
  protected:
    void SetUp() override {
        ScanPageTest::SetUp();
        if (german_) LoadLanguages();
        Open();
        Ping();
        fake_->ClearRecords();
    }

    std::wstring Text(const std::wstring& selector) {
        return Element(ScanCoordinator::ScanScanning, selector)->GetText();
    }
    std::wstring State() {
        return Element(ScanCoordinator::ScanScanning, L"#scan-scanning-button-box")->GetAttribute("state");
    }
    double Bar() { return Element(ScanCoordinator::ScanScanning, L"#scan-scanning-progress")->GetProgress(); }
    void Click(const std::wstring& selector) {
        ASSERT_TRUE(driver_->Click(Element(ScanCoordinator::ScanScanning, selector)));
        RunUntilIdle();
    }
    // What the page shows: mode, type, object, duration and estimate.
    std::vector<std::wstring> Shows() {
        std::vector<std::wstring> shown;
        for (const wchar_t* element : {L"mode", L"type", L"object-path", L"duration", L"estimated"})
            shown.push_back(Text(std::wstring(L"#scan-scanning-") + element));
        return shown;
    }
};

TEST_F(ScanScanningTest, AStartedScanShowsItsTranslatedCaptionsAndAnEmptyProgress) {
    const GermanCaptions german;
    // What an earlier scan left on the page.
    CorvaneServiceKernel::ScannerProgress earlier;
    earlier.ObjectPath = L"/srv/a";
    earlier.Position = 40;
    earlier.Elapsed = 100;
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanProgressChanged>(earlier);
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanPaused>();  // ScanPaused
    ASSERT_EQ(State(), L"paused");

    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStarted>(ScanMode::Automatic, ScanType::Quick);
    EXPECT_EQ(Shows(), (std::vector<std::wstring>{L"Automatisch", L"Schnell", L"Wird initialisiert...", L"00:00:00",
                                                  L"Not known yet"}));
    EXPECT_EQ(State(), L"normal");
    EXPECT_EQ(Bar(), 0.0);
    EXPECT_EQ(Shown(), "ScanScanning");
}

TEST_F(ScanScanningTest, ProgressKeepsUpdatingThePageBehindAnotherAndRenamesTheScan) {
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStarted>(ScanMode::Manual, ScanType::Quick);
    coordinator_->ShowScanComputer();
    CorvaneServiceKernel::ScannerProgress progress;
    progress.ScanMode = ScanMode::Manual;
    progress.ScanType = ScanType::ContextMenu;
    progress.ObjectPath = L"\\\\?\\C:\\Windows\\notepad.exe";
    progress.Elapsed = 3725;
    progress.Position = 37.5;
    progress.Estimated = 5430;
    progress.FilesScanned = 4000;
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanProgressChanged>(progress);
    EXPECT_EQ(Shown(), "ScanComputer");
    EXPECT_EQ(Shows(), (std::vector<std::wstring>{L"Manual", L"Context Menu", L"C:\\Windows\\notepad.exe", L"01:02:05",
                                                  L"01:30:30"}));
    EXPECT_EQ(Bar(), 37.5);

    // A mode without a name empties its caption; the rest is still written.
    progress.ScanMode = static_cast<ScanMode::Enum>(7);
    progress.Position = 100;
    progress.ObjectPath.clear();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanProgressChanged>(progress);
    EXPECT_EQ(Text(L"#scan-scanning-mode"), L"");
    EXPECT_EQ(Text(L"#scan-scanning-object-path"), L"Initializing...");
    EXPECT_EQ(Bar(), 100.0);
    EXPECT_TRUE(Errors("CorvaneDesktop::Presenter::ScanScanning::ScanMode").empty());
}

// The scanner's estimate of one run, report after report, and what the page's figure may do with it.
TEST(ScanEstimateTest, FollowsTheScannerByBoundedStepsAndCountsDownWithTheTimeRun) {
    using CorvaneDesktop::Presenter::ScanEstimate;
    ScanEstimate estimate;
    struct Report {
        std::uint64_t elapsed;
        double position;
        std::uint64_t estimated;
        std::uint64_t shown;
    };
    const std::vector<Report> reports = {
        // The first report stands as the scanner gives it.
        {10, 5, 7800, 7800},
        // A leap up moves the figure by a tenth of it at most, after the second run is counted off: 7799 + 779.9.
        {11, 6, 12720, 8579},
        // A leap down likewise: 8577.9 - 857.8.
        {12, 6, 1200, 7720},
        // Ten seconds on, an estimate that agrees with the count-down leaves the figure where it is.
        {22, 7, 7710, 7710},
        // Paused: the elapsed time stands, and so does the figure.
        {22, 7, 7710, 7710},
        // Near the scanner's figure a fifth of the gap is closed: 7709 + 0.2 x 100.
        {23, 7, 7809, 7729},
        // The end: nothing to go, whatever the scanner still says.
        {25, 100, 40, 0},
        // Elapsed time that went back is a new run: taken as it stands.
        {3, 1, 600, 600},
        {4, 2, 660, 611},
    };
    for (const Report& report : reports)
        EXPECT_EQ(estimate.Next(report.elapsed, report.position, report.estimated), report.shown)
            << report.elapsed << " " << report.estimated;
    estimate.Reset();
    // A short figure may still move by half a minute, more than a tenth of it: 49 + 30.
    EXPECT_EQ(estimate.Next(0, 0, 50), 50u);
    EXPECT_EQ(estimate.Next(1, 1, 400), 79u);
    // A count-down past the end stops at nothing.
    EXPECT_EQ(estimate.Next(200, 1, 0), 0u);
}

TEST_F(ScanScanningTest, AScriptedScanShowsItsCountersAndAnEstimateThatDoesNotJumpAbout) {
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStarted>(ScanMode::Manual, ScanType::Full);
    EXPECT_EQ(Text(L"#scan-scanning-files-scanned"), L"0");
    EXPECT_EQ(Text(L"#scan-scanning-threats-found"), L"0");
    // As a full scan reports every half second while it counts: an estimate that leaps about within five seconds.
    CorvaneServiceKernel::ScannerProgress progress;
    progress.ScanMode = ScanMode::Manual;
    progress.ScanType = ScanType::Full;
    progress.ObjectPath = L"/usr/lib/a.so";
    const std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t>> script = {
        // elapsed, estimate, files, threats
        {1, 7800, 120, 0},
        {2, 12720, 260, 0},
        {3, 1200, 420, 1},
        {4, 9000, 700, 1},
        {5, 2000, 1020, 3}};
    std::vector<std::wstring> estimates;
    for (const auto& [elapsed, estimated, files, threats] : script) {
        progress.Elapsed = elapsed;
        progress.Estimated = estimated;
        progress.FilesScanned = files;
        progress.ThreatsFound = threats;
        progress.Position = static_cast<double>(elapsed);
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanProgressChanged>(progress);
        EXPECT_EQ(Text(L"#scan-scanning-files-scanned"), std::to_wstring(files));
        EXPECT_EQ(Text(L"#scan-scanning-threats-found"), std::to_wstring(threats));
        EXPECT_EQ(Element(ScanCoordinator::ScanScanning, L"#scan-scanning-threats-counter")->GetAttribute("state"),
                  threats == 0 ? L"none" : L"found");
        estimates.push_back(Text(L"#scan-scanning-estimated"));
    }
    // 02:10:00 first; then at most a tenth of the figure per report, whichever way the scanner leaps (the
    // scanner's own: 02:10, 03:32, 00:20, 02:30, 00:33), each rounded up to the half minute.
    EXPECT_EQ(estimates, (std::vector<std::wstring>{L"02:10:00", L"02:23:00", L"02:09:00", L"02:13:00", L"02:00:00"}));

    // A new scan starts afresh: its counters from nothing and its first estimate as the scanner gives it.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStarted>(ScanMode::Manual, ScanType::Quick);
    EXPECT_EQ(Text(L"#scan-scanning-files-scanned"), L"0");
    EXPECT_EQ(Element(ScanCoordinator::ScanScanning, L"#scan-scanning-threats-counter")->GetAttribute("state"),
              L"none");
    progress.Elapsed = 1;
    progress.Estimated = 300;
    progress.Position = 1;
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanProgressChanged>(progress);
    EXPECT_EQ(Text(L"#scan-scanning-estimated"), L"00:05:00");
}

// The time to go is made from what the scan measured: before its first file is scanned the page says it is not known
// (the scanner's figure then rests on no pace of its own), and a short scan says less than a minute, never a minute
// it will not take.
TEST_F(ScanScanningTest, TheEstimateIsNotShownBeforeTheScanMeasuredItsPaceAndAShortScanTakesLessThanAMinute) {
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStarted>(ScanMode::Manual, ScanType::Custom);
    EXPECT_EQ(Text(L"#scan-scanning-estimated"), L"Not known yet");
    CorvaneServiceKernel::ScannerProgress progress;
    progress.ScanType = ScanType::Custom;
    const struct {
        std::uint64_t elapsed, estimated, files;
        double position;
        const wchar_t* shown;
    } reports[] = {
        {0, 60, 0, 0, L"Not known yet"},
        {1, 3, 2, 40, L"Less than a minute"},
        {2, 0, 5, 100, L"Less than a minute"},
    };
    for (const auto& report : reports) {
        progress.Elapsed = report.elapsed;
        progress.Estimated = report.estimated;
        progress.FilesScanned = report.files;
        progress.Position = report.position;
        Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanProgressChanged>(progress);
        EXPECT_EQ(Text(L"#scan-scanning-estimated"), report.shown) << report.elapsed;
    }
}

TEST_F(ScanScanningTest, PauseAndResumeCallbacksSetTheButtonBox) {
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanPaused>();
    EXPECT_EQ(State(), L"paused");
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanResumed>();
    EXPECT_EQ(State(), L"normal");
}

TEST_F(ScanScanningTest, EachConnectionReadsTheButtonStateFromTheScanner) {
    const std::vector<std::pair<CorvaneScanner::State::Enum, std::wstring>> cases = {
        {CorvaneScanner::State::ScanPaused, L"paused"}, {CorvaneScanner::State::Idle, L"normal"},
        {CorvaneScanner::State::ScanPaused, L"paused"}, {CorvaneScanner::State::Scanning, L"normal"},
        {CorvaneScanner::State::ScanPaused, L"paused"}, {CorvaneScanner::State::ThreatsPending, L"normal"},
        {CorvaneScanner::State::ScanPaused, L"paused"}, {CorvaneScanner::State::Cleaning, L"normal"},
        {CorvaneScanner::State::ScanPaused, L"paused"}, {CorvaneScanner::State::CleanPaused, L"normal"}};
    for (const auto& [state, shown] : cases) {
        fake_->Reply<IRpcScanner::Method::CurrentState>(state);
        Reconnect();
        EXPECT_EQ(State(), shown) << state;
    }
}

// The program's languages with a German catalogue, from before the pages load.
class ScanScanningLanguageTest : public ScanScanningTest {
  protected:
    ScanScanningLanguageTest() { german_ = true; }
};

TEST_F(ScanScanningLanguageTest, ALanguageChangeReadsTheButtonStateAgain) {
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanResumed>();
    ASSERT_EQ(State(), L"normal");
    fake_->Reply<IRpcScanner::Method::CurrentState>(CorvaneScanner::State::ScanPaused);
    ASSERT_TRUE(CorvaneDesktop::Main::Instance()->LocalizationDirector()->SetCurrentLocale(1));
    RunUntilIdle();
    EXPECT_EQ(State(), L"paused");
}

TEST_F(ScanScanningTest, TheButtonsGoToTheScannerOnlyWhileConnectedAndLeaveThePageToItsAnswer) {
    coordinator_->ShowScanScanning();
    Disconnect();
    fake_->ClearRecords();
    Click(L"#scan-scanning-pause-scan");
    EXPECT_TRUE(fake_->Records().empty());

    fake_->Start();
    Ping();
    coordinator_->ShowScanScanning();
    fake_->ClearRecords();
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanResumed>();
    // Pause says at once that it was asked for; the pause holds only with the service's word.
    Click(L"#scan-scanning-pause-scan");
    EXPECT_EQ(CountCalls<IRpcScanner::Method::PauseScanner>(), 1u);
    EXPECT_EQ(fake_->Records().size(), 1u);
    EXPECT_EQ(State(), L"pausing");
    EXPECT_EQ(Text(L"#scan-scanning-state"), L"Pausing\u2026");
    // Progress goes on while the workers come to the pause; the page keeps saying it pauses.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanProgressChanged>(CorvaneServiceKernel::ScannerProgress());
    EXPECT_EQ(State(), L"pausing");
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanPaused>();
    EXPECT_EQ(State(), L"paused");
    EXPECT_EQ(Text(L"#scan-scanning-state"), L"Paused");

    Click(L"#scan-scanning-resume-scan");
    EXPECT_EQ(State(), L"paused") << "resumed only with the service's word";
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanResumed>();
    EXPECT_EQ(State(), L"normal");
    EXPECT_EQ(Text(L"#scan-scanning-state"), L"");
    // A Resume before the pause held goes back at once.
    Click(L"#scan-scanning-pause-scan");
    Click(L"#scan-scanning-resume-scan");
    EXPECT_EQ(State(), L"normal");
    // Stop says it stops, whatever comes before the run's end.
    Click(L"#scan-scanning-pause-scan");
    Click(L"#scan-scanning-stop-scan");
    EXPECT_EQ(State(), L"stopping");
    EXPECT_EQ(Text(L"#scan-scanning-state"), L"Stopping\u2026");
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanPaused>();
    EXPECT_EQ(State(), L"stopping");
    EXPECT_EQ(CountCalls<IRpcScanner::Method::ResumeScanner>(), 2u);
    EXPECT_EQ(CountCalls<IRpcScanner::Method::StopScanner>(), 1u);
    // The next scan starts with the buttons of a running one.
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStarted>(CorvaneCommon::ScanMode::Manual,
                                                                       CorvaneCommon::ScanType::Quick);
    EXPECT_EQ(State(), L"normal");
}

// Another user's run is its starter's or an administrator's to pause or stop: while the service's progress says this
// user may not, the three buttons are disabled, a click sends nothing, and the line says who may; the page says whose
// run it shows; the user's own next run has them back, and no such line.
TEST_F(ScanScanningTest, AnotherUsersScanIsNotOfferedForPauseOrStopAndSaysWhoMay) {
    coordinator_->ShowScanScanning();
    const wchar_t* const buttons[] = {L"#scan-scanning-pause-scan", L"#scan-scanning-resume-scan",
                                      L"#scan-scanning-stop-scan"};
    const auto line = [this] { return Element(ScanCoordinator::ScanScanning, L"#scan-scanning-starter-only"); };
    const auto whose = [this] { return Element(ScanCoordinator::ScanScanning, L"#scan-scanning-started-by"); };
    CorvaneServiceKernel::ScannerProgress progress;
    progress.MayControl = false;
    progress.StartedBy = 65534;
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanProgressChanged>(progress);
    EXPECT_EQ(whose()->GetText(), L"This scan was started by another user: nobody");
    EXPECT_FALSE(whose()->HasAttribute("hidden"));
    for (const wchar_t* button : buttons)
        EXPECT_TRUE(Element(ScanCoordinator::ScanScanning, button)->IsDisabled()) << StringHelper::ToNarrow(button);
    EXPECT_EQ(line()->GetText(),
              L"Only the user who started this scan or an administrator of this computer can pause or stop it.");
    EXPECT_FALSE(line()->HasAttribute("hidden"));
    fake_->ClearRecords();
    for (const wchar_t* button : buttons)
        EXPECT_FALSE(driver_->Click(Element(ScanCoordinator::ScanScanning, button))) << StringHelper::ToNarrow(button);
    RunUntilIdle();
    EXPECT_TRUE(fake_->Records().empty());

    progress.MayControl = true;
    progress.StartedBy = static_cast<std::uint32_t>(::getuid());
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanProgressChanged>(progress);
    for (const wchar_t* button : buttons)
        EXPECT_FALSE(Element(ScanCoordinator::ScanScanning, button)->IsDisabled()) << StringHelper::ToNarrow(button);
    EXPECT_TRUE(line()->HasAttribute("hidden"));
    EXPECT_TRUE(whose()->HasAttribute("hidden"));
    Click(L"#scan-scanning-stop-scan");
    EXPECT_EQ(CountCalls<IRpcScanner::Method::StopScanner>(), 1u);
}

// The paths the scan does not scan are told from its first progress report, with why: of a folder that nothing in
// it was scanned, of a file that it was not.
TEST_F(ScanScanningTest, ThePathsTheScanDoesNotScanAreToldFromItsStart) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const std::wstring excluded = StringHelper::ToWide((folder.Path() / "excluded").string());
    const std::wstring file = StringHelper::ToWide((folder.Path() / "alone.iso").string());
    boost::filesystem::create_directories(folder.Path() / "excluded");
    CorvaneTestSupport::WriteFile(folder.Path() / "alone.iso", "data");
    coordinator_->ShowScanScanning();
    CorvaneServiceKernel::ScannerProgress progress;
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanProgressChanged>(progress);
    EXPECT_TRUE(Element(CorvaneDesktop::View::ScanCoordinator::ScanScanning, L"#scan-scanning-not-scanned")
                    ->HasAttribute("hidden"));
    progress.PathsNotScanned = {
        {excluded, L"Excluded"}, {file, L"Excluded"}, {L"/srv/gone", L"Missing"}, {L"/root", L"NotReadable"}};
    Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanProgressChanged>(progress);
    EXPECT_FALSE(Element(CorvaneDesktop::View::ScanCoordinator::ScanScanning, L"#scan-scanning-not-scanned")
                     ->HasAttribute("hidden"));
    EXPECT_EQ(
        Text(L"#scan-scanning-not-scanned-list"),
        excluded + L": excluded from scanning: nothing in it was scanned\n" + file +
            L": excluded from scanning: it was not scanned\n/srv/gone: not there: nothing was scanned\n/root: you "
            L"may not read it: nothing in it was scanned");
}

// As the program starts while a scan is paused: the service is there before the pages load.
class ScanScanningAtStartTest : public ScanScanningTest {
  protected:
    ScanScanningAtStartTest() {
        programOrder_ = true;
        fake_->Reply<IRpcScanner::Method::CurrentState>(CorvaneScanner::State::ScanPaused);
    }
};

TEST_F(ScanScanningAtStartTest, APausedScanShowsTheResumeButtons) { EXPECT_EQ(State(), L"paused"); }

}  // namespace
}  // namespace CorvaneDesktopTests
