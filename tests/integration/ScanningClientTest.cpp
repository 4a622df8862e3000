// A program of the user's session against the real service, as the desktop drives it: it identifies, opens its
// callback connection, starts a custom scan of a sample folder, follows the scan through its callbacks to the
// report, reads the report back from the scan history, exports it, and has the detections quarantined by the
// cleaner.
#include "DemoClient.h"
#include "InstalledService.h"
#include "ScanningProgram.h"

#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "RCF/RcfInitDeinit.h"
#include "StringHelper/StringHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneCommon::ScanMode;
using CorvaneCommon::ScanType;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;

// The order in which the events first came; an event that never came is absent.
std::vector<std::string> FirstOf(const std::vector<std::string>& events, const std::vector<std::string>& prefixes) {
    std::vector<std::pair<std::size_t, std::string>> firsts;
    for (const std::string& prefix : prefixes) {
        const auto found = std::find_if(events.begin(), events.end(), [&](const std::string& event) {
            return event.compare(0, prefix.size(), prefix) == 0;
        });
        if (found != events.end()) firsts.emplace_back(found - events.begin(), prefix);
    }
    std::sort(firsts.begin(), firsts.end());
    std::vector<std::string> order;
    for (const auto& first : firsts) order.push_back(first.second);
    return order;
}

TEST(ScanningClient, FollowsACustomScanToItsReportExportsItAndQuarantinesWhatItFound) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path installRoot = folder.Path() / "install";
    InstallWithTestDefinitions(InstallRoot, installRoot);
    const fs::path sampleFolder = folder.Path() / "samples";
    const CorvaneDemoClient::Samples samples = CorvaneDemoClient::WriteSamples(sampleFolder);

    const RunningService service(installRoot / InstallFolderName);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));

    const RCF::RcfInitDeinit framework;
    // The program's scanner connection with its callbacks; the custom scan's place and options are the program's
    // to set.
    ScanningProgram program;
    const std::uint32_t processId = program.processId;
    const std::wstring programPath = program.programPath;
    ScannerEvents& events = program.events;
    auto& scanner = program.scanner;
    const std::uint64_t reportId = program.ScanCustom(sampleFolder, true);
    ASSERT_NE(reportId, 0u) << "no ScanDone; callbacks: " << ::testing::PrintToString(events.Events());
    EXPECT_EQ(FirstOf(events.Events(), {"ScanStarted", "ScanProgressChanged", "ThreatDetected", "ScanDone"}),
              (std::vector<std::string>{"ScanStarted", "ScanProgressChanged", "ThreatDetected", "ScanDone"}));
    EXPECT_TRUE(events.WaitFor("ScanStarted 0 2")) << "a manual custom scan";
    EXPECT_EQ(scanner.CurrentState(), CorvaneScanner::State::ThreatsPending);

    // The report and its detections, read back from the scan history.
    Kernel::RcfClient<Kernel::IRpcScannerHistory> history(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScannerHistory>()));
    history.Identify(processId, programPath);
    Kernel::ScannerHistoryReport report;
    history.QueryReport(reportId, report);
    EXPECT_EQ(report.Id, reportId);
    EXPECT_EQ(report.ScanType, ScanType::Custom);
    EXPECT_EQ(report.ScanMode, ScanMode::Manual);
    EXPECT_FALSE(report.EndTime.empty());
    ASSERT_EQ(history.TotalInfectedObjectsCount(reportId), samples.planted.size());
    std::vector<Kernel::ScannerHistoryInfectedObject> detections;
    history.QueryTotalInfectedObjects(reportId, 0, 100, detections);
    std::vector<std::string> detected;
    for (const auto& detection : detections) {
        detected.push_back(StringHelper::ToNarrow(detection.ObjectPath));
        EXPECT_EQ(detection.ThreatName, CorvaneDemoClient::EicarThreatName);
        EXPECT_EQ(detection.ObjectStatus, ObjectStatus::Infected);
    }
    std::vector<std::string> planted;
    for (const fs::path& file : samples.planted) planted.push_back(file.string());
    EXPECT_THAT(detected, UnorderedElementsAreArray(planted));

    // The export lands in the program's own folder.
    const fs::path exported = folder.Path() / "exports" / "report.xml";
    fs::create_directories(exported.parent_path());
    history.ExportReport(reportId, StringHelper::ToWide(exported.string()));
    ASSERT_TRUE(fs::is_regular_file(exported));
    const std::string xml = CorvaneTestSupport::ReadFile(exported);
    for (const std::string& file : planted) EXPECT_THAT(xml, HasSubstr(file));

    // Every detection goes to the quarantine; the cleaner runs over the report the scan named.
    history.NonProcessedInfectedObjectsScanAction(reportId, ScanAction::QuarMove);
    scanner.StartCleaner(reportId, processId);
    ASSERT_TRUE(events.WaitFor("CleanDone " + std::to_string(reportId)))
        << ::testing::PrintToString(events.Events());
    EXPECT_TRUE(events.WaitFor("CleanStarted"));
    for (const std::string& file : planted) EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << file;
    for (const fs::path& file : samples.clean) EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(history.QuarantinedInfectedObjectsCount(reportId), planted.size());
    EXPECT_EQ(history.NonProcessedInfectedObjectsCount(reportId), 0u);

    EXPECT_THAT(QuarantinedPaths(program), UnorderedElementsAreArray(planted));
}

}  // namespace
}  // namespace IntegrationTests
