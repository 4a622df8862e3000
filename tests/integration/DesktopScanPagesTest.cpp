// The desktop's scan pages in this process against the real service run from a copy of the install tree: a folder
// excluded on the exclusions page, a custom scan of its parent set up and started on the custom scan page, the
// scan coordinator following the scan to its summary, and the quarantined detection restored from the quarantine
// page.

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Connections.h"
#include "CorvaneDesktop/Scan/IScanReportList.h"
#include "CorvaneDesktop/Scan/ScanCoordinatorView.h"
#include "CorvaneDesktop/Shell/ApplicationView.h"
#include "CorvaneDesktop/Shell/FeaturesView.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneServiceKernel/IRpcScannerScheduler.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "MarkupFrame/IDialogResponder.h"
#include "ScanningProgram.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
using namespace std::chrono_literals;
using CorvaneDesktop::View::ScanCoordinator;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;

// Answers the folder dialog with the folder it holds, and the save dialog with its file.
class FolderResponder : public MarkupFrame::IDialogResponder {
  public:
    boost::filesystem::path ChooseFolder(bool) override { return folder; }
    boost::filesystem::path ChooseFileToOpen(const std::vector<MarkupFrame::FileFilter>&, std::uint32_t) override {
        return {};
    }
    boost::filesystem::path ChooseFileToSave(const std::vector<MarkupFrame::FileFilter>&, const std::wstring&,
                                             const std::wstring&, std::uint32_t) override {
        return saveAs;
    }
    boost::filesystem::path folder;
    // The save dialog's answer.
    boost::filesystem::path saveAs;
};

class DesktopScanPagesTest : public CorvaneDesktopTest::PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        CorvaneCommon::Detail::SetPingPeriodForTesting(1h);
        // The factory's first window is the program's main window, whose end ends the loop.
        static const boost::intrusive_ptr<MarkupFrame::IWindow> mainWindow =
            MarkupFrame::MarkupFrameFactory::Instance()->Factory()->CreateWindow();
        MarkupFrame::MarkupFrameFactory::Instance()->Factory()->SetDialogResponder(folders_);
    }

    void TearDown() override {
        coordinator_.reset();
        application_.reset();
        RunUntilIdle();
        CorvaneDesktop::EndConnectionsForTesting();
        MarkupFrame::MarkupFrameFactory::Instance()->Factory()->SetDialogResponder(nullptr);
        // What the pages logged through the page model while the service came and went is not this test's.
        driver_->TakeProblems();
        PageTest::TearDown();
    }

    // The page tree as the program builds it, then the connection to the running service.
    void OpenAndConnect() {
        const auto application = CorvaneCommon::ApplicationServer::Instance();
        application->OnConnected(&CorvaneDesktop::ConnectAll);
        application->OnDisconnected(&CorvaneDesktop::DisconnectAll);
        application_ = boost::dynamic_pointer_cast<CorvaneDesktop::View::Application>(
            MarkupFrame::MarkupFrameFactory::Instance()->CreateTop(L"Application"));
        ASSERT_TRUE(application_);
        RunUntilIdle();
        application_->Show();
        const auto features = boost::dynamic_pointer_cast<CorvaneDesktop::View::Features>(
            application_->GetChild(CorvaneDesktop::View::Application::Features));
        ASSERT_TRUE(features);
        coordinator_ =
            boost::dynamic_pointer_cast<ScanCoordinator>(features->GetChild(CorvaneDesktop::View::Features::Scan));
        ASSERT_TRUE(coordinator_);
        // The scan section in front, as the feature list's scan button has it.
        features->ShowScan();
        RunUntilIdle();
        // A service that has just started may refuse the first attempt on a busy machine; the program's worker
        // would try again a period later, the test at once.
        ASSERT_TRUE(RunUntil([&] {
            if (!application->Connected()) application->PingStepForTesting();
            return application->Connected();
        }));
        RunUntilIdle();
    }

    boost::intrusive_ptr<MarkupFrame::IElement> Find(ScanCoordinator::Child child, const std::wstring& selector) {
        return driver_->Find(coordinator_->GetChild(child)->GetFrame()->GetDocument(), selector);
    }
    void Click(ScanCoordinator::Child child, const std::wstring& selector) {
        ASSERT_TRUE(driver_->Click(Find(child, selector))) << StringHelper::ToNarrow(selector);
        RunUntilIdle();
    }
    // The text of a table row's cell; empty when the row shows nothing.
    std::wstring Cell(ScanCoordinator::Child child, const std::wstring& table, std::size_t row, std::size_t cell) {
        const auto element = Find(child, table)->AsTable()->Row(row);
        return element && element->Child(cell) ? element->Child(cell)->GetText() : std::wstring();
    }
    bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 30s) {
        return driver_->RunUntil(condition, limit);
    }
    std::string Shown() {
        for (std::size_t child = 0; child < ScanCoordinator::ChildCount; ++child) {
            const auto page = coordinator_->GetChild(static_cast<ScanCoordinator::Child>(child));
            if (page && driver_->IsShown(driver_->Find(page->GetFrame()->GetDocument(), L"body")))
                return StringHelper::ToNarrow(ScanCoordinator::ChildName(static_cast<ScanCoordinator::Child>(child)));
        }
        return "none";
    }

    const boost::intrusive_ptr<FolderResponder> folders_ = DllHelper::Create<FolderResponder>();
    boost::shared_ptr<CorvaneDesktop::View::Application> application_;
    boost::shared_ptr<ScanCoordinator> coordinator_;
};

TEST_F(DesktopScanPagesTest, AnExcludedFolderIsLeftOutOfACustomScanAndTheQuarantinedFindingIsRestored) {
    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path installRoot = temporary.Path() / "install";
    InstallWithTestDefinitions(InstallRoot, installRoot);
    // Named as the service reports paths: links resolved.
    const fs::path folder = fs::canonical(temporary.Path()) / "A";
    const fs::path plain = folder / "plain" / "eicar.com";
    const fs::path excluded = folder / "excluded";
    CorvaneDemoClient::WriteEicar(plain);
    CorvaneDemoClient::WriteEicar(excluded / "eicar.com");

    // Adding an exclusion lowers protection: an administrator's.
    std::optional<CorvaneTestSupport::ScopedEnvironment> administrators;
    if (::geteuid() != 0) administrators.emplace("CORVANE_ADMINISTRATOR_GROUP", ::getgrgid(::getegid())->gr_name);
    const RunningService service(installRoot / InstallFolderName);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(MarkPinSetUpCompleted());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(60s));
    const std::uint64_t lastReport = CorvaneDemoClient::LastReportId();
    OpenAndConnect();

    // The exclusions page adds the folder; its row comes with the service's ExcludePathsAdded.
    coordinator_->ShowScanComputerManageExclusions();
    folders_->folder = excluded;
    Click(ScanCoordinator::ScanComputerManageExclusions, L"#scan-computer-manage-exclusions-add-path");
    const std::wstring pathTable = L"#scan-computer-manage-exclusions-path-table table";
    ASSERT_TRUE(RunUntil([&] {
        return Cell(ScanCoordinator::ScanComputerManageExclusions, pathTable, 1, 0) ==
               StringHelper::ToWide(excluded.string());
    }));

    // The custom scan page adds the folder and switches off what reaches outside it.
    coordinator_->ShowScanCustom();
    folders_->folder = folder;
    Click(ScanCoordinator::ScanCustom, L"#scan-custom-add");
    ASSERT_TRUE(RunUntil([&] {
        return Cell(ScanCoordinator::ScanCustom, L"#scan-custom-path-table", 1, 0) ==
               StringHelper::ToWide(folder.string());
    }));
    EXPECT_EQ(Cell(ScanCoordinator::ScanCustom, L"#scan-custom-path-table", 2, 0), L"");
    const std::vector<std::wstring> outside = {L"#scan-custom-processes-option", L"#scan-custom-registry-option",
                                               L"#scan-custom-cookies-option", L"#scan-custom-rootkits-option",
                                               L"#scan-custom-boot-sectors"};
    for (const std::wstring& option : outside)
        if (Find(ScanCoordinator::ScanCustom, option)->IsChecked()) Click(ScanCoordinator::ScanCustom, option);
    const RCF::RcfInitDeinit framework;
    ScanningProgram program;
    auto& scanner = program.scanner;
    using CorvaneCommon::ScanType;
    ASSERT_TRUE(RunUntil(
        [&] {
            return !scanner.ScanProcesses(ScanType::Custom) && !scanner.ScanRegistry(ScanType::Custom) &&
                   !scanner.ScanCookies(ScanType::Custom) && !scanner.ScanRootkits(ScanType::Custom) &&
                   !scanner.ScanBootSectors(ScanType::Custom);
        },
        30s));
    // The service's answers have reached the page: the check boxes show what it holds.
    RunUntilIdle();
    for (const std::wstring& option : outside)
        EXPECT_FALSE(Find(ScanCoordinator::ScanCustom, option)->IsChecked()) << StringHelper::ToNarrow(option);

    // Started from the page, followed by the coordinator.
    // The page in front is looked at after each thing the loop runs from the click on.
    ASSERT_TRUE(driver_->Click(Find(ScanCoordinator::ScanCustom, L"#scan-custom-start-scan")));
    std::vector<std::string> pages;
    ASSERT_TRUE(RunUntil([&] {
        const std::string shown = Shown();
        if (pages.empty() || pages.back() != shown) pages.push_back(shown);
        return shown == "ScanSummary";
    })) << ::testing::PrintToString(pages);
    EXPECT_EQ(pages, (std::vector<std::string>{"ScanCustom", "ScanScanning", "ScanSummary"}));

    const std::optional<CorvaneDemoClient::ScanReport> report = CorvaneDemoClient::WaitForReport(lastReport, 60s);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->infectedObjects.size(), 1u);
    EXPECT_EQ(StringHelper::ToNarrow(report->infectedObjects[0].ObjectPath), plain.string());
    namespace Kernel = CorvaneServiceKernel;
    Kernel::RcfClient<Kernel::IRpcScannerHistory> history(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScannerHistory>()));
    history.Identify(program.processId, program.programPath);
    EXPECT_EQ(history.NonProcessedInfectedObjectsCount(report->report.Id), 1u);

    // The test's own client has the finding quarantined; the coordinator follows the clean.
    history.NonProcessedInfectedObjectsScanAction(report->report.Id,
                                                  static_cast<CorvaneAntiMalwareEngine::ScanAction::Enum>(9));
    scanner.StartCleaner(report->report.Id, program.processId);
    ASSERT_TRUE(RunUntil([&] { return Shown() == "ScanComplete"; })) << Shown();
    EXPECT_FALSE(fs::exists(plain));

    // The quarantine page, opened from the computer scan page, lists it and restores it.
    coordinator_->ShowScanComputer();
    Click(ScanCoordinator::ScanComputer, L"#scan-computer-show-quarantine");
    const std::wstring records = L"#scan-computer-quarantine-table table";
    ASSERT_TRUE(RunUntil([&] {
        return !Find(ScanCoordinator::ScanComputerQuarantine, records)->AsTable()->Row(1)->GetAttribute("guid").empty();
    }));
    EXPECT_EQ(Cell(ScanCoordinator::ScanComputerQuarantine, records, 1, 0), CorvaneDemoClient::EicarThreatName);
    EXPECT_EQ(StringHelper::ToNarrow(Cell(ScanCoordinator::ScanComputerQuarantine, records, 1, 1)), plain.string());
    // When the store took it, as the real store recorded it.
    EXPECT_FALSE(Cell(ScanCoordinator::ScanComputerQuarantine, records, 1, 2).empty());
    EXPECT_EQ(Cell(ScanCoordinator::ScanComputerQuarantine, records, 2, 0), L"");
    ASSERT_TRUE(driver_->Click(Find(ScanCoordinator::ScanComputerQuarantine, records)->AsTable()->Row(1)));
    RunUntilIdle();
    Click(ScanCoordinator::ScanComputerQuarantine, L"#scan-computer-quarantine-restore");
    // The file is known infected: restoring it is asked first, naming its threat.
    const auto box = application_->GetChild(CorvaneDesktop::View::Application::MessageBox)->GetFrame()->GetDocument();
    ASSERT_TRUE(RunUntil([&] {
        return driver_->Find(box, L"#message-box-text")->GetText().find(CorvaneDemoClient::EicarThreatName) !=
               std::wstring::npos;
    }));
    EXPECT_FALSE(fs::exists(plain));
    ASSERT_TRUE(driver_->Click(driver_->Find(box, L"#message-box-left")));
    ASSERT_TRUE(RunUntil([&] {
        return fs::exists(plain) &&
               Find(ScanCoordinator::ScanComputerQuarantine, records)->AsTable()->Row(1)->GetAttribute("guid").empty();
    }));
}

TEST_F(DesktopScanPagesTest, ACustomScanIsFollowedToItsSummaryItsReportAndItsExport) {
    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path installRoot = temporary.Path() / "install";
    InstallWithTestDefinitions(InstallRoot, installRoot);
    // Named as the service reports paths: links resolved.
    const fs::path folder = fs::canonical(temporary.Path()) / "samples";
    const CorvaneDemoClient::Samples samples = CorvaneDemoClient::WriteSamples(folder);
    const std::size_t planted = samples.planted.size();
    ASSERT_EQ(planted, 3u);

    const RunningService service(installRoot / InstallFolderName);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(MarkPinSetUpCompleted());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(60s));
    const std::uint64_t lastReport = CorvaneDemoClient::LastReportId();
    OpenAndConnect();

    // The custom scan page: the folder, archives opened, nothing outside the folder.
    coordinator_->ShowScanCustom();
    folders_->folder = folder;
    Click(ScanCoordinator::ScanCustom, L"#scan-custom-add");
    ASSERT_TRUE(RunUntil([&] {
        return Cell(ScanCoordinator::ScanCustom, L"#scan-custom-path-table", 1, 0) ==
               StringHelper::ToWide(folder.string());
    }));
    const std::vector<std::wstring> outside = {L"#scan-custom-processes-option", L"#scan-custom-registry-option",
                                               L"#scan-custom-cookies-option", L"#scan-custom-rootkits-option",
                                               L"#scan-custom-boot-sectors"};
    for (const std::wstring& option : outside)
        if (Find(ScanCoordinator::ScanCustom, option)->IsChecked()) Click(ScanCoordinator::ScanCustom, option);
    if (!Find(ScanCoordinator::ScanCustom, L"#scan-custom-archives-option")->IsChecked())
        Click(ScanCoordinator::ScanCustom, L"#scan-custom-archives-option");
    const RCF::RcfInitDeinit framework;
    ScanningProgram program;
    auto& scanner = program.scanner;
    using CorvaneCommon::ScanType;
    ASSERT_TRUE(RunUntil(
        [&] {
            return scanner.ScanArchives(ScanType::Custom) && !scanner.ScanProcesses(ScanType::Custom) &&
                   !scanner.ScanRegistry(ScanType::Custom) && !scanner.ScanCookies(ScanType::Custom) &&
                   !scanner.ScanRootkits(ScanType::Custom) && !scanner.ScanBootSectors(ScanType::Custom);
        },
        30s));
    RunUntilIdle();

    // The scanning page's progress never goes back while the coordinator follows the scan to its summary.
    ASSERT_TRUE(driver_->Click(Find(ScanCoordinator::ScanCustom, L"#scan-custom-start-scan")));
    std::vector<double> positions;
    ASSERT_TRUE(RunUntil(
        [&] {
            const double position = Find(ScanCoordinator::ScanScanning, L"#scan-scanning-progress")->GetProgress();
            if (positions.empty() || positions.back() != position) positions.push_back(position);
            return Shown() == "ScanSummary";
        },
        120s));
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << ::testing::PrintToString(positions);
    const std::optional<CorvaneDemoClient::ScanReport> report = CorvaneDemoClient::WaitForReport(lastReport, 60s);
    ASSERT_TRUE(report);

    // The summary: one row per planted file, with the engine's threat name and a path in the sample folder.
    const std::wstring results = L"#scan-summary-result-table";
    ASSERT_TRUE(RunUntil([&] {
        return !Find(ScanCoordinator::ScanSummary, results)->AsTable()->Row(planted)->GetAttribute("db-id").empty();
    }));
    for (std::size_t row = 1; row <= planted; ++row) {
        EXPECT_EQ(Cell(ScanCoordinator::ScanSummary, results, row, 1), CorvaneDemoClient::EicarThreatName) << row;
        EXPECT_EQ(StringHelper::ToNarrow(Cell(ScanCoordinator::ScanSummary, results, row, 2)).rfind(folder.string(), 0),
                  0u)
            << row;
    }
    EXPECT_TRUE(
        Find(ScanCoordinator::ScanSummary, results)->AsTable()->Row(planted + 1)->GetAttribute("db-id").empty());

    // The report list shows the new report; its button opens the details.
    coordinator_->ShowScanReportList();
    const std::wstring reports = L"#scan-report-list-table table";
    const std::wstring id = std::to_wstring(report->report.Id);
    std::size_t reportRow = 0;
    ASSERT_TRUE(RunUntil([&] {
        const auto table = Find(ScanCoordinator::ScanReportList, reports)->AsTable();
        for (std::size_t row = 1; row < table->RowCount(); ++row)
            if (table->Row(row)->GetAttribute("id") == id) reportRow = row;
        return reportRow != 0;
    }));
    EXPECT_EQ(Cell(ScanCoordinator::ScanReportList, reports, reportRow, 0), L"Custom");
    EXPECT_EQ(Cell(ScanCoordinator::ScanReportList, reports, reportRow, 2),
              std::to_wstring(planted) + (planted == 1 ? L" threat found" : L" threats found"));
    ASSERT_TRUE(driver_->Click(
        Find(ScanCoordinator::ScanReportList, reports)->AsTable()->Row(reportRow)->QuerySelector(L"button")));
    ASSERT_TRUE(RunUntil([&] { return Shown() == "ScanReportDetails"; }));
    EXPECT_EQ(Find(ScanCoordinator::ScanReportDetails, L"#scan-report-details-total")->GetText(),
              std::to_wstring(planted));
    const std::wstring objects = L"#scan-report-details-table table";
    EXPECT_TRUE(RunUntil([&] { return !Cell(ScanCoordinator::ScanReportDetails, objects, planted, 1).empty(); }));
    for (std::size_t row = 1; row <= planted; ++row)
        EXPECT_EQ(Cell(ScanCoordinator::ScanReportDetails, objects, row, 1), CorvaneDemoClient::EicarThreatName) << row;
    EXPECT_EQ(Cell(ScanCoordinator::ScanReportDetails, objects, planted + 1, 1), L"");

    // The export through the save dialog: the service writes the file into the test's folder.
    folders_->saveAs = fs::canonical(temporary.Path()) / "exported report.xml";
    ASSERT_TRUE(driver_->Click(Find(ScanCoordinator::ScanReportDetails, L"#scan-report-details-download-report")));
    ASSERT_TRUE(RunUntil([&] { return fs::exists(folders_->saveAs) && fs::file_size(folders_->saveAs) > 0; }));
    std::ifstream file(folders_->saveAs.string());
    std::stringstream xml;
    xml << file.rdbuf();
    EXPECT_NE(xml.str().find("ScanType=\"Custom\""), std::string::npos) << xml.str();
    EXPECT_NE(xml.str().find("ScanMode=\"Manual\""), std::string::npos) << xml.str();
}

TEST_F(DesktopScanPagesTest, TheWholeScanRoadFromTheCustomScanToTheCleanedReport) {
    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path installRoot = temporary.Path() / "install";
    InstallWithTestDefinitions(InstallRoot, installRoot);
    // Named as the service reports paths: links resolved.
    const fs::path folder = fs::canonical(temporary.Path()) / "samples";
    const CorvaneDemoClient::Samples samples = CorvaneDemoClient::WriteSamples(folder);
    const std::wstring planted = std::to_wstring(samples.planted.size());
    ASSERT_EQ(samples.planted.size(), 3u);
    const RunningService service(installRoot / InstallFolderName);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(MarkPinSetUpCompleted());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(60s));
    OpenAndConnect();

    // The custom scan of the sample folder: archives on, what reaches outside it off.
    coordinator_->ShowScanCustom();
    folders_->folder = folder;
    Click(ScanCoordinator::ScanCustom, L"#scan-custom-add");
    ASSERT_TRUE(RunUntil([&] {
        return Cell(ScanCoordinator::ScanCustom, L"#scan-custom-path-table", 1, 0) ==
               StringHelper::ToWide(folder.string());
    }));
    for (const wchar_t* option :
         {L"#scan-custom-processes-option", L"#scan-custom-registry-option", L"#scan-custom-cookies-option",
          L"#scan-custom-rootkits-option", L"#scan-custom-boot-sectors"})
        if (Find(ScanCoordinator::ScanCustom, option)->IsChecked()) Click(ScanCoordinator::ScanCustom, option);
    if (!Find(ScanCoordinator::ScanCustom, L"#scan-custom-archives-option")->IsChecked())
        Click(ScanCoordinator::ScanCustom, L"#scan-custom-archives-option");
    const RCF::RcfInitDeinit framework;
    ScanningProgram program;
    using CorvaneCommon::ScanType;
    ASSERT_TRUE(RunUntil([&] {
        return program.scanner.ScanArchives(ScanType::Custom) && !program.scanner.ScanProcesses(ScanType::Custom) &&
               !program.scanner.ScanRegistry(ScanType::Custom) && !program.scanner.ScanCookies(ScanType::Custom) &&
               !program.scanner.ScanRootkits(ScanType::Custom) && !program.scanner.ScanBootSectors(ScanType::Custom);
    }));
    RunUntilIdle();

    // Scanning, then the summary with one row per planted file.
    ASSERT_TRUE(driver_->Click(Find(ScanCoordinator::ScanCustom, L"#scan-custom-start-scan")));
    ASSERT_TRUE(RunUntil([&] { return Shown() == "ScanSummary"; })) << Shown();
    const auto summaryRows = [this] {
        const auto table = Find(ScanCoordinator::ScanSummary, L"#scan-summary-result-table")->AsTable();
        std::size_t rows = 0;
        for (std::size_t row = 1; row < table->RowCount(); ++row)
            if (table->Row(row)->HasAttribute("db-id")) ++rows;
        return rows;
    };
    ASSERT_TRUE(RunUntil([&] { return summaryRows() == samples.planted.size(); })) << summaryRows();

    // Quarantine for all, then Clean: the cleaning page, then the complete page.
    ASSERT_TRUE(driver_->Select(Find(ScanCoordinator::ScanSummary, L"#scan-summary-set-action-to-all"), 9));
    RunUntilIdle();
    ASSERT_TRUE(driver_->Click(Find(ScanCoordinator::ScanSummary, L"#scan-summary-clean")));
    std::vector<std::string> pages;
    ASSERT_TRUE(RunUntil([&] {
        const std::string shown = Shown();
        if (pages.empty() || pages.back() != shown) pages.push_back(shown);
        return shown == "ScanComplete" &&
               Find(ScanCoordinator::ScanComplete, L"#scan-complete-quarantined")->GetText() == planted;
    })) << ::testing::PrintToString(pages);
    EXPECT_NE(std::find(pages.begin(), pages.end(), "ScanCleaning"), pages.end()) << ::testing::PrintToString(pages);
    EXPECT_EQ(Find(ScanCoordinator::ScanComplete, L"#scan-complete-total")->GetText(), planted);

    // The complete page's report is the one the report details open.
    Click(ScanCoordinator::ScanComplete, L"#scan-complete-view-report");
    EXPECT_EQ(Shown(), "ScanReportDetails");
    EXPECT_EQ(Find(ScanCoordinator::ScanReportDetails, L"#scan-report-details-total")->GetText(), planted);

    for (const fs::path& file : samples.planted) EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : samples.clean) EXPECT_TRUE(fs::exists(file)) << file;

    coordinator_->ShowScanComputer();
    Click(ScanCoordinator::ScanComputer, L"#scan-computer-show-quarantine");
    const std::wstring records = L"#scan-computer-quarantine-table table";
    const auto listed = [&] {
        std::size_t count = 0;
        const auto table = Find(ScanCoordinator::ScanComputerQuarantine, records)->AsTable();
        for (std::size_t row = 1; row < table->RowCount(); ++row)
            if (!table->Row(row)->GetAttribute("guid").empty()) ++count;
        return count;
    };
    EXPECT_TRUE(RunUntil([&] { return listed() == samples.planted.size(); })) << listed();
}

TEST_F(DesktopScanPagesTest, TheScheduledScanPageChangesTheSchedulersDaysButNeverEmptiesThem) {
    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path installRoot = temporary.Path() / "install";
    InstallWithTestDefinitions(InstallRoot, installRoot);
    std::optional<CorvaneTestSupport::ScopedEnvironment> administrators;
    if (::geteuid() != 0) administrators.emplace("CORVANE_ADMINISTRATOR_GROUP", ::getgrgid(::getegid())->gr_name);
    const RunningService service(installRoot / InstallFolderName);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(MarkPinSetUpCompleted());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(60s));
    OpenAndConnect();
    coordinator_->ShowScanAutomated();
    const auto day = [this](int number) {
        return Find(ScanCoordinator::ScanAutomated, L"#scan-automated-week-day-" + std::to_wstring(number));
    };
    // A fresh schedule runs on Sundays only, week-day box 1.
    ASSERT_TRUE(RunUntil([&] { return day(1)->IsChecked(); }));
    for (int number = 2; number <= 7; ++number) EXPECT_FALSE(day(number)->IsChecked()) << number;

    const RCF::RcfInitDeinit framework;
    namespace Kernel = CorvaneServiceKernel;
    Kernel::RcfClient<Kernel::IRpcScannerScheduler> scheduler(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScannerScheduler>()));
    scheduler.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    const auto weekDays = [&] {
        std::vector<std::int32_t> days;
        scheduler.QueryWeekDays(days);
        return days;
    };

    // Checked on the page, enabled by the scheduler, whose callback checks the box.
    Click(ScanCoordinator::ScanAutomated, L"#scan-automated-week-day-3");
    ASSERT_TRUE(RunUntil([&] { return weekDays().at(2) == 1 && day(3)->IsChecked(); }));
    Click(ScanCoordinator::ScanAutomated, L"#scan-automated-week-day-1");
    ASSERT_TRUE(RunUntil([&] { return weekDays().at(0) != 1 && !day(1)->IsChecked(); }));

    // Week day 3 is the last one enabled: the warning, and the scheduler keeps it.
    Click(ScanCoordinator::ScanAutomated, L"#scan-automated-week-day-3");
    const auto box = application_->GetChild(CorvaneDesktop::View::Application::MessageBox)->GetFrame()->GetDocument();
    ASSERT_TRUE(RunUntil([&] {
        return driver_->Find(box, L"#message-box-text")->GetText() == L"At least one scan day should be selected!";
    }));
    EXPECT_EQ(driver_->Find(box, L"#message-box-title")->GetText(), L"Warning");
    RunUntilIdle();
    EXPECT_EQ(weekDays(), (std::vector<std::int32_t>{0, 0, 1, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace IntegrationTests
