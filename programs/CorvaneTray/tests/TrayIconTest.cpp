// The icon: its state follows the service, activation opens the desktop, the menu request opens the menu, and the
// service's language requests reach the service's protections; and the desktop openers.

#include "TrayTestSupport.h"

#include "CorvaneClient/CorvaneCommon/DesktopLauncher.h"
#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneShellExtension/Registration.h"
#include "CorvaneTestSupport/PrivateSessionBus.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TestPanel.h"
#include "CorvaneTray/Start/Main.h"
#include "MarkupFrame/ITestDriver.h"
#include "PlatformHelpers/CorvaneCommon/LocalizationOptions.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace CorvaneTrayTests {
namespace {

using namespace std::chrono_literals;
using CorvaneServiceKernel::IRpcApplication;
using CorvaneServiceKernel::IRpcEmailProtection;
using CorvaneServiceKernel::IRpcRealTimeProtection;
using CorvaneServiceKernel::IRpcScanner;
using CorvaneServiceKernel::IRpcWebProtection;
using MarkupFrame::TrayNotification;

// One change of the service's state and what the icon shows after it.
struct JudgementStep {
    const char* name;
    std::function<void()> change;
    std::uint32_t icon;
    const wchar_t* toolTip;
};

class TrayIconTest : public TrayTest {
  protected:
    void ExpectSteps(const std::vector<JudgementStep>& steps) {
        for (const JudgementStep& step : steps) {
            SCOPED_TRACE(step.name);
            step.change();
            EXPECT_EQ(Icon().iconId, step.icon);
            EXPECT_EQ(Icon().toolTip, step.toolTip);
        }
    }
};

TEST_F(TrayIconTest, TheIconIsShownWithItsTooltipAndFollowsTheService) {
    Open();
    const MarkupFrame::TrayState shown = Icon();
    EXPECT_TRUE(shown.shown);
    EXPECT_EQ(shown.iconId, CorvaneTray::View::ITray::ActiveIcon);
    EXPECT_EQ(shown.toolTip, L"Corvane Antivirus - Your computer is protected");
    fake_->Stop();
    Ping();
    EXPECT_EQ(Icon().iconId, CorvaneTray::View::ITray::DisabledIcon);
    EXPECT_EQ(Icon().toolTip, L"Corvane Antivirus - The protection service cannot be reached");
    fake_->Start();
    Ping();
    EXPECT_EQ(Icon().iconId, CorvaneTray::View::ITray::ActiveIcon);
    EXPECT_EQ(logger_->Count(2000, L"service connected. set active icon"), 2u);
}

// The application connection is made with a stub while the service runs, and the start shows the active icon for
// it; a service that goes before the first ping step has started anything is told by the step that drops the stub.
TEST_F(TrayIconTest, AServiceGoneBeforeTheFirstStartTurnsTheIconDisabled) {
    const auto application = CorvaneCommon::ApplicationServer::Instance();
    ASSERT_NO_FATAL_FAILURE(CorvaneDesktopTest::LeaveAStubOfAServiceGoneBeforeItsFirstStart(*driver_, *fake_));

    Open();
    EXPECT_FALSE(application->Client());
    EXPECT_EQ(Icon().iconId, CorvaneTray::View::ITray::DisabledIcon);
    EXPECT_EQ(Icon().toolTip, L"Corvane Antivirus - The protection service cannot be reached");
    fake_->Start();
    Ping();
    EXPECT_EQ(Icon().iconId, CorvaneTray::View::ITray::ActiveIcon);
}

// The icon keeps its meaning (the service reachable or not); while reachable its attention form and the tooltip
// follow the one judgement of the protection state, on the service's own events.
TEST_F(TrayIconTest, TheAttentionFormAndTheTooltipFollowTheProtectionState) {
    bool realTimeOn = true;
    std::int32_t scannerState = 0;
    fake_->Reply<IRpcRealTimeProtection::Method::Installed>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::Initialized>(true);
    fake_->On<IRpcRealTimeProtection::Method::Enabled>([&] { return realTimeOn; });
    fake_->On<IRpcScanner::Method::CurrentState>(
        [&] { return static_cast<CorvaneScanner::State::Enum>(scannerState); });
    Open();
    EXPECT_EQ(Icon().iconId, CorvaneTray::View::ITray::ActiveIcon);
    ExpectSteps({
        {"real-time protection switched off",
         [&] {
             realTimeOn = false;
             Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::Enabled>(false);
         },
         CorvaneTray::View::ITray::AttentionIcon, L"Corvane Antivirus - Real-time protection is off"},
        {"a scan left threats waiting, which outrank it",
         [&] {
             scannerState = 3;
             Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(std::uint64_t{4});
         },
         CorvaneTray::View::ITray::AttentionIcon,
         L"Corvane Antivirus - Threats found by your last scan wait to be cleaned"},
        {"cleaned",
         [&] {
             scannerState = 0;
             Emit<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanDone>(std::uint64_t{4});
         },
         CorvaneTray::View::ITray::AttentionIcon, L"Corvane Antivirus - Real-time protection is off"},
        {"real-time protection on again",
         [&] {
             realTimeOn = true;
             Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::Enabled>(true);
         },
         CorvaneTray::View::ITray::ActiveIcon, L"Corvane Antivirus - Your computer is protected"},
    });
    // Unreachable, the disabled icon whatever the state was.
    realTimeOn = false;
    Emit<CorvaneServiceKernel::IRpcRealTimeProtectionSignal::Method::Enabled>(false);
    fake_->Stop();
    Ping();
    EXPECT_EQ(Icon().iconId, CorvaneTray::View::ITray::DisabledIcon);
}

// The judgement reads the scan history as the desktop's does: a scan that did not run to its end is no scan (the
// service's newest scan leaves it out), and a threat an earlier report holds counts until it is dealt with or its
// file is gone, whatever later scans found.
TEST_F(TrayIconTest, AStoppedScanIsNoScanAndThreatsLeftFromAnEarlierReportCountUntilTheirFileGoes) {
    using CorvaneServiceKernel::IRpcScannerHistory;
    using CorvaneServiceKernel::IRpcScannerHistorySignal;
    using CorvaneServiceKernel::IRpcScannerSignal;
    using CorvaneServiceKernel::ScannerHistoryReport;
    std::wstring lastScan;
    bool reportHoldsThreat = false;
    fake_->On<IRpcScannerHistory::Method::LastScan::Of<std::wstring(CorvaneCommon::ScanType::Enum)>>(
        [&](CorvaneCommon::ScanType::Enum&) { return lastScan; });
    fake_->On<IRpcScannerHistory::Method::ReportsCount>([&]() -> std::uint64_t { return reportHoldsThreat ? 1 : 0; });
    fake_->On<IRpcScannerHistory::Method::QueryReports>(
        [&](std::uint64_t& offset, std::uint64_t&, std::vector<ScannerHistoryReport>& reports) {
            if (!reportHoldsThreat || offset != 0) return;
            ScannerHistoryReport report;
            report.Id = 1;
            reports.push_back(report);
        });
    // The service counts the threat a failed clean left (its file is there); an object not judged is none.
    std::uint64_t remaining = 1;
    fake_->On<IRpcScannerHistory::Method::RemainingThreatsCount>(
        [&]() -> std::uint64_t { return reportHoldsThreat ? remaining : 0; });
    Open();
    ExpectSteps({
        {"no scan yet", [] {}, CorvaneTray::View::ITray::AttentionIcon,
         L"Corvane Antivirus - Your computer has not been scanned yet"},
        {"a stopped scan, which the history does not count",
         [&] { Emit<IRpcScannerSignal::Method::ScanStopped>(std::uint64_t{1}); },
         CorvaneTray::View::ITray::AttentionIcon, L"Corvane Antivirus - Your computer has not been scanned yet"},
        {"a scan that ran to its end",
         [&] {
             lastScan = L"20240301T080000";
             Emit<IRpcScannerSignal::Method::ScanDone>(std::uint64_t{2});
         },
         CorvaneTray::View::ITray::ActiveIcon, L"Corvane Antivirus - Your computer is protected"},
        {"an earlier report's failed clean left a threat",
         [&] {
             reportHoldsThreat = true;
             Emit<IRpcScannerHistorySignal::Method::ReportAdded>(std::uint64_t{1});
         },
         CorvaneTray::View::ITray::AttentionIcon,
         L"Corvane Antivirus - Threats found by an earlier scan are still on your computer"},
        {"a later clean scan does not forget it", [&] { Emit<IRpcScannerSignal::Method::ScanDone>(std::uint64_t{3}); },
         CorvaneTray::View::ITray::AttentionIcon,
         L"Corvane Antivirus - Threats found by an earlier scan are still on your computer"},
        {"the service counts none left (its file is gone)",
         [&] {
             remaining = 0;
             Emit<IRpcScannerSignal::Method::ScanDone>(std::uint64_t{4});
         },
         CorvaneTray::View::ITray::ActiveIcon, L"Corvane Antivirus - Your computer is protected"},
    });
    // A history that cannot be read is no protected machine.
    fake_->Fail<IRpcScannerHistory::Method::LastScan::Of<std::wstring(CorvaneCommon::ScanType::Enum)>>(
        RCF::RcfError_AccessDenied, "no");
    Emit<IRpcScannerSignal::Method::ScanDone>(std::uint64_t{5});
    EXPECT_EQ(Icon().toolTip, L"Corvane Antivirus - The protection state could not be read");
}

TEST_F(TrayIconTest, ActivationStartsTheDesktopAndTheMenuRequestOpensTheMenuOthersDoNothing) {
    Open();
    ASSERT_TRUE(driver_->RaiseTrayEvent(0, TrayNotification::MouseMove));
    ASSERT_TRUE(driver_->RaiseTrayEvent(0, TrayNotification::LeftButtonClick));
    RunUntilIdle();
    EXPECT_TRUE(DesktopStarts(1, 300ms).empty());
    EXPECT_FALSE(Icon().menu);
    ASSERT_TRUE(driver_->RaiseTrayEvent(0, TrayNotification::LeftButtonDoubleClick));
    RunUntilIdle();
    EXPECT_EQ(DesktopStarts(1, 20s), (std::vector<std::string>{"start:"}));
    ASSERT_TRUE(driver_->RaiseTrayEvent(0, TrayNotification::RightButtonClick));
    RunUntilIdle();
    ASSERT_TRUE(Icon().menu);
    EXPECT_TRUE(Icon().menu->Matches(L"#popup-menu"));
}

TEST_F(TrayIconTest, ARequestedLocaleChangeReachesBothProtectionsWithoutADirector) {
    Open();
    Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::RequestLocaleChange>(std::uint64_t{21});
    EXPECT_EQ(logger_->Count(2000, L"Updating service locale. id = 21"), 1u);
    EXPECT_EQ((CallArguments<IRpcEmailProtection::Method::CurrentLocale>()),
              (std::vector<std::tuple<std::int32_t>>{{21}}));
    EXPECT_EQ((CallArguments<IRpcWebProtection::Method::CurrentLocale>()),
              (std::vector<std::tuple<std::int32_t>>{{21}}));
}

TEST_F(TrayIconTest, WithADirectorTheConnectionSendsTheCurrentLanguageAndARequestSwitchesTheTray) {
    UseLocalization();
    Open();
    // The connection made: the current language (English, nothing stored) to both protections.
    EXPECT_EQ((CallArguments<IRpcEmailProtection::Method::CurrentLocale>()),
              (std::vector<std::tuple<std::int32_t>>{{0}}));
    EXPECT_EQ((CallArguments<IRpcWebProtection::Method::CurrentLocale>()),
              (std::vector<std::tuple<std::int32_t>>{{0}}));
    Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::RequestLocaleChange>(std::uint64_t{21});
    const auto director = CorvaneTray::Main::Instance()->LocalizationDirector();
    ASSERT_TRUE(director);
    EXPECT_EQ(director->CurrentLocale()->Id(), 21u);
    EXPECT_EQ(logger_->Count(2000, L"Updating service locale. id = 21"), 1u);
    EXPECT_EQ((CallArguments<IRpcEmailProtection::Method::CurrentLocale>()),
              (std::vector<std::tuple<std::int32_t>>{{0}, {21}}));
    EXPECT_EQ((CallArguments<IRpcWebProtection::Method::CurrentLocale>()),
              (std::vector<std::tuple<std::int32_t>>{{0}, {21}}));
}

TEST_F(TrayIconTest, AProtectionThatRefusesTheLocaleIsLoggedAndTheOtherStillHearsIt) {
    Open();
    fake_->Fail<IRpcEmailProtection::Method::CurrentLocale>(RCF::RcfError_AccessDenied, "refused");
    Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::RequestLocaleChange>(std::uint64_t{7});
    EXPECT_EQ(logger_->Count(4000, L"RCF::RemoteException:refused"), 1u);
    EXPECT_EQ((CallArguments<IRpcWebProtection::Method::CurrentLocale>()),
              (std::vector<std::tuple<std::int32_t>>{{7}}));
}

// The file managers' scan entries the user registered follow the language; nothing is written for a user who
// registered none.
TEST_F(TrayIconTest, ALanguageChangeRelabelsTheUsersRegisteredScanEntriesAndWritesNoneForAUserWithout) {
    const CorvaneTestSupport::TemporaryFolder data;
    const CorvaneTestSupport::ScopedEnvironment dataHome("XDG_DATA_HOME", data.Path().string());
    const boost::filesystem::path entry = data.Path() / "applications" / "CorvaneShellExtension.desktop";
    const auto installation = CorvaneShellExtension::Installation::OfThisProgram();
    Open();
    Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::RequestLocaleChange>(std::uint64_t{7});
    EXPECT_TRUE(boost::filesystem::is_empty(data.Path()));
    CorvaneShellExtension::Register(CorvaneShellExtension::Scope::User, installation);
    Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::RequestLocaleChange>(std::uint64_t{7});
    EXPECT_EQ(CorvaneTestSupport::ReadFile(entry),
              CorvaneShellExtension::DesktopEntry(L"Проверить с помощью Corvane", installation));
    EXPECT_TRUE(boost::filesystem::exists(data.Path() / "nautilus" / "scripts" / "Проверить с помощью Corvane"));
    EXPECT_FALSE(boost::filesystem::exists(data.Path() / "nautilus" / "scripts" / "Scan with Corvane"));
    // At start the stored language decides.
    CorvaneCommon::LocalizationOptions::SaveLocale(1);
    CorvaneTray::Main::RefreshDesktop();
    EXPECT_EQ(CorvaneTestSupport::ReadFile(entry),
              CorvaneShellExtension::DesktopEntry(L"Scannen mit Corvane", installation));
}

// The openers: the switch, then the page the service asks a running desktop to show.
TEST_F(TrayIconTest, EachOpenerStartsTheDesktopWithItsSwitchAndAsksForItsPage) {
    Open();
    const auto main = CorvaneTray::Main::Instance();
    main->OpenMainApplication();
    main->ShowScan();
    main->ShowRtpHistory();
    main->ShowMainApplicationPinCode();
    main->ShowMainPage();
    // Each start is a process of its own that the tray does not wait for, so the five append their lines in the
    // order they get to run, not the order they were started in; the page requests are the tray's own calls, in order.
    std::vector<std::string> starts = DesktopStarts(5, 20s);
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<std::string>{"start:", "start:", "start:--pin-code-request",
                                                "start:--show-rtp-history", "start:--show-scan"}));
    std::vector<std::int32_t> pages;
    for (const auto& page : CallArguments<IRpcApplication::Method::ShowPage>()) pages.push_back(std::get<0>(page));
    EXPECT_EQ(pages, (std::vector<std::int32_t>{1, 2, 0}));
}

TEST_F(TrayIconTest, AMissingDesktopIsLoggedOnceAndThePageRequestIsStillSent) {
    Open();
    CorvaneCommon::DesktopLauncher::SetDesktopPathForTesting(folder_.Path() / "missing" / "CorvaneDesktop");
    logger_->Clear();
    CorvaneTray::Main::Instance()->ShowScan();
    std::size_t errors = 0;
    for (const LoggerTests::RecordedLine& line : logger_->Lines())
        errors += line.level == 4000 && line.function == "CorvaneTray::Main::ShowMainApplication" ? 1 : 0;
    EXPECT_EQ(errors, 1u);
    EXPECT_EQ(CountCalls<IRpcApplication::Method::ShowPage>(), 1u);
}

}  // namespace
}  // namespace CorvaneTrayTests

namespace CorvaneTrayTests {
namespace {

using namespace std::chrono_literals;
using CorvaneServiceKernel::IRpcRealTimeProtection;
using CorvaneServiceKernel::IRpcScanner;

// The icon on a session bus of the test's own, as the session's panel meets it.
class TrayOnBusTest : public TrayTest {
  protected:
    void SetUp() override {
        bus_ = std::make_unique<CorvaneTestSupport::PrivateSessionBus>();
        address_ = std::make_unique<CorvaneTestSupport::ScopedEnvironment>("DBUS_SESSION_BUS_ADDRESS", bus_->Address());
        panel_ = std::make_unique<CorvaneTestSupport::TestPanel>(bus_->Address());
        TrayTest::SetUp();
    }
    void TearDown() override {
        TrayTest::TearDown();
        panel_.reset();
        address_.reset();
        bus_.reset();
    }
    const std::string item_ = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1";
    std::unique_ptr<CorvaneTestSupport::PrivateSessionBus> bus_;
    std::unique_ptr<CorvaneTestSupport::ScopedEnvironment> address_;
    std::unique_ptr<CorvaneTestSupport::TestPanel> panel_;
};

TEST_F(TrayOnBusTest, ThePanelReadsTheMenusItemsAndItsClickOnQuickScanStartsAScan) {
    fake_->Reply<IRpcScanner::Method::Initialized>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::Initialized>(true);
    fake_->Reply<IRpcRealTimeProtection::Method::Enabled>(true);
    UseLocalization();
    Open();
    ASSERT_TRUE(panel_->WaitForRegistrations(1));
    CorvaneTestSupport::PanelMenu menu;
    ASSERT_TRUE(driver_->RunUntil(
        [&] {
            menu = panel_->GetLayout(item_, "/MenuBar");
            return !menu.items.empty();
        },
        20s));
    std::vector<std::string> labels;
    std::int32_t quickScan = -1;
    for (const auto& entry : menu.items) {
        if (entry.type == "separator") continue;
        labels.push_back(entry.label + (entry.enabled ? "" : " (disabled)") + (entry.visible ? "" : " (hidden)") +
                         (entry.toggleState == 1 ? " (checked)" : ""));
        if (entry.label == "Quick Scan") quickScan = entry.id;
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Open Corvane Antivirus", "Real-time protection (checked)",
                                                "E-mail protection (disabled)", "Network protection (disabled)",
                                                "Web protection (disabled)", "Gaming mode (disabled)", "Quick Scan",
                                                "Start service (hidden)", "Stop service"}));
    ASSERT_GT(quickScan, 0);
    panel_->MenuEvent(item_, "/MenuBar", quickScan, "clicked");
    ASSERT_TRUE(driver_->RunUntil(
        [&] {
            return CountCalls<
                       IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>>() ==
                   1;
        },
        20s));
}

}  // namespace
}  // namespace CorvaneTrayTests
