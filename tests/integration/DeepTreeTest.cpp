// The test file at the bottom of folder trees deeper than the kernel resolves a path in one call, as an ordinary
// mkdir loop makes them: the running service finds both copies, quarantines one and deletes the other.
#include "DemoClient.h"
#include "InstalledService.h"
#include "ScanningProgram.h"

#include "CorvaneServiceKernel/IRpcQuarantine.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "StringHelper/StringHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <unistd.h>

#include <string>
#include <vector>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneCommon::ScanType;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
// Past PATH_MAX (4096 bytes), where opening by the whole path fails with ENAMETOOLONG.
constexpr std::size_t DeepBytes = 5000;

TEST(DeepTree, TheTestFileAtTheBottomIsFoundQuarantinedAndDeleted) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path installRoot = folder.Path() / "install";
    CopyInstallTree(InstallRoot, installRoot);
    CorvaneDemoClient::WriteDefinitions(installRoot / AntimalwareDefinitions / "loc1");
    CorvaneDemoClient::WriteDefinitionsLocation(0);
    // The test file's bytes, as the main job's samples hold them, written outside the scanned folder.
    const CorvaneDemoClient::Samples samples = CorvaneDemoClient::WriteSamples(folder.Path() / "samples");
    const std::string eicar = CorvaneTestSupport::ReadFile(samples.planted[0]);

    const fs::path scanned = folder.Path() / "deep";
    const std::string toQuarantine =
        CorvaneTestSupport::WriteDeepFile(scanned / "q", DeepBytes, "subfolder", "eicar.com", eicar).string();
    const std::string toDelete =
        CorvaneTestSupport::WriteDeepFile(scanned / "r", DeepBytes, "level", "eicar.com", eicar).string();
    const std::string clean =
        CorvaneTestSupport::WriteDeepFile(scanned / "c", DeepBytes, "folder", "clean.txt", "nothing here").string();
    ASSERT_GT(toQuarantine.size(), DeepBytes);
    ASSERT_GT(toDelete.size(), DeepBytes);

    const RunningService service(installRoot / InstallFolderName);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));

    const RCF::RcfInitDeinit framework;
    const std::uint32_t processId = static_cast<std::uint32_t>(::getpid());
    const std::wstring programPath = L"/opt/corvane/CorvaneDesktop";
    ScanningProgram program(processId, programPath);
    ScannerEvents& events = program.events;
    auto& scanner = program.scanner;

    scanner.ClearScanPaths(ScanType::Custom);
    scanner.AddScanPaths(ScanType::Custom, {StringHelper::ToWide(scanned.string())});
    scanner.StartScanner(ScanType::Custom, processId);
    const std::string done = events.WaitForPrefix("ScanDone ");
    ASSERT_FALSE(done.empty()) << "no ScanDone; callbacks: " << ::testing::PrintToString(events.Events());
    const std::uint64_t reportId = std::stoull(done.substr(std::string("ScanDone ").size()));

    Kernel::RcfClient<Kernel::IRpcScannerHistory> history(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScannerHistory>()));
    history.Identify(processId, programPath);
    ASSERT_EQ(history.TotalInfectedObjectsCount(reportId), 2u);
    std::vector<Kernel::ScannerHistoryInfectedObject> detections;
    history.QueryTotalInfectedObjects(reportId, 0, 10, detections);
    std::vector<std::string> detected;
    for (const auto& detection : detections) {
        detected.push_back(StringHelper::ToNarrow(detection.ObjectPath));
        EXPECT_EQ(detection.ThreatName, CorvaneDemoClient::EicarThreatName);
        EXPECT_EQ(detection.ObjectStatus, ObjectStatus::Infected);
        history.InfectedObjectScanAction(detection.Id,
                                         detected.back() == toQuarantine ? ScanAction::QuarMove : ScanAction::Delete);
    }
    EXPECT_THAT(detected, UnorderedElementsAre(toQuarantine, toDelete));

    scanner.StartCleaner(reportId, processId);
    ASSERT_TRUE(events.WaitFor("CleanDone " + std::to_string(reportId))) << ::testing::PrintToString(events.Events());
    EXPECT_FALSE(CorvaneTestSupport::DeepPathExists(toQuarantine));
    EXPECT_FALSE(CorvaneTestSupport::DeepPathExists(toDelete));
    EXPECT_TRUE(CorvaneTestSupport::DeepPathExists(clean));
    EXPECT_EQ(history.QuarantinedInfectedObjectsCount(reportId), 1u);
    EXPECT_EQ(history.DeletedInfectedObjectsCount(reportId), 1u);
    EXPECT_EQ(history.NonProcessedInfectedObjectsCount(reportId), 0u);

    Kernel::RcfClient<Kernel::IRpcQuarantine> quarantine(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcQuarantine>()));
    quarantine.Identify(processId, programPath);
    std::vector<Kernel::QuarantineRecord> records;
    quarantine.QueryRecords(0, 10, records);
    std::vector<std::string> quarantined;
    for (const auto& record : records) quarantined.push_back(StringHelper::ToNarrow(record.Path));
    EXPECT_THAT(quarantined, ElementsAre(toQuarantine));
}

}  // namespace
}  // namespace IntegrationTests
