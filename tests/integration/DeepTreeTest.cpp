// The test file at the bottom of folder trees deeper than the kernel resolves a path in one call, as an ordinary
// mkdir loop makes them: the running service finds both copies, quarantines one and deletes the other.
#include "DemoClient.h"
#include "InstalledService.h"
#include "ScanningProgram.h"

#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "RCF/RcfInitDeinit.h"
#include "StringHelper/StringHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <string>
#include <vector>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
// Past PATH_MAX (4096 bytes), where opening by the whole path fails with ENAMETOOLONG.
constexpr std::size_t DeepBytes = 5000;

TEST(DeepTree, TheTestFileAtTheBottomIsFoundQuarantinedAndDeleted) {
    // Declared first, so it is destroyed last, after the service, the program and the connections
    // below that use paths beneath it.
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path installRoot = folder.Path() / "install";
    InstallWithTestDefinitions(InstallRoot, installRoot);
    // The test file's bytes, as the main job's samples hold them, written outside the scanned folder.
    const CorvaneDemoClient::Samples samples = CorvaneDemoClient::WriteSamples(folder.Path() / "samples");
    const std::string eicar = CorvaneTestSupport::ReadFile(samples.planted[0]);

    const fs::path scanned = folder.Path() / "deep";
    // The three trees are siblings under one scanned folder, so a single scan has to reach the
    // bottom of each. The returned paths are kept as strings because the detections are later
    // matched against them character for character.
    const std::string toQuarantine =
        CorvaneTestSupport::WriteDeepFile(scanned / "q", DeepBytes, "subfolder", "eicar.com", eicar).string();
    const std::string toDelete =
        CorvaneTestSupport::WriteDeepFile(scanned / "r", DeepBytes, "level", "eicar.com", eicar).string();
    const std::string clean =
        CorvaneTestSupport::WriteDeepFile(scanned / "c", DeepBytes, "folder", "clean.txt", "nothing here").string();
    // Guards the premise: with a shorter path the test could pass without ever crossing the limit
    // of 4096.
    ASSERT_GT(toQuarantine.size(), DeepBytes);
    ASSERT_GT(toDelete.size(), DeepBytes);

    const RunningService service(installRoot / InstallFolderName);
    ASSERT_TRUE(service.Started());
    // A started service may not have its engine ready yet, so the scan waits up to a minute for
    // it.
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));

    const RCF::RcfInitDeinit framework;
    ScanningProgram program;
    // The id returned here ties the history queries, the cleaning and its final event to this one
    // scan; 0 means the scan never reported its end.
    const std::uint64_t reportId = program.ScanCustom(scanned, false);
    ASSERT_NE(reportId, 0u) << "no ScanDone; callbacks: " << ::testing::PrintToString(program.events.Events());

    Kernel::RcfClient<Kernel::IRpcScannerHistory> history(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScannerHistory>()));
    history.Identify(program.processId, program.programPath);
    ASSERT_EQ(history.TotalInfectedObjectsCount(reportId), 2u);
    std::vector<Kernel::ScannerHistoryInfectedObject> detections;
    history.QueryTotalInfectedObjects(reportId, 0, 10, detections);
    std::vector<std::string> detected;
    for (const auto& detection : detections) {
        detected.push_back(StringHelper::ToNarrow(detection.ObjectPath));
        EXPECT_EQ(detection.ThreatName, CorvaneDemoClient::EicarThreatName);
        EXPECT_EQ(detection.ObjectStatus, ObjectStatus::Infected);
        // The action is chosen by path, not by position, since the order of detections is not
        // fixed. A path reported cut short or altered would fall to Delete and then fail the
        // comparison after the loop.
        history.InfectedObjectScanAction(detection.Id,
                                         detected.back() == toQuarantine ? ScanAction::QuarMove : ScanAction::Delete);
    }
    EXPECT_THAT(detected, UnorderedElementsAre(toQuarantine, toDelete));

    // Cleaning starts only after both detections have their action, and the disk is checked only
    // after the event carrying this report's id, for example "CleanDone 7" for report 7.
    program.scanner.StartCleaner(reportId, program.processId);
    ASSERT_TRUE(program.events.WaitFor("CleanDone " + std::to_string(reportId)))
        << ::testing::PrintToString(program.events.Events());
    // An ordinary lookup by the whole path would fail with ENAMETOOLONG whether or not the file is
    // there, so it could not show a removal.
    EXPECT_FALSE(CorvaneTestSupport::DeepPathExists(toQuarantine));
    EXPECT_FALSE(CorvaneTestSupport::DeepPathExists(toDelete));
    EXPECT_TRUE(CorvaneTestSupport::DeepPathExists(clean));
    // One quarantined, one deleted and none left over account for the two detections counted
    // earlier.
    EXPECT_EQ(history.QuarantinedInfectedObjectsCount(reportId), 1u);
    EXPECT_EQ(history.DeletedInfectedObjectsCount(reportId), 1u);
    EXPECT_EQ(history.NonProcessedInfectedObjectsCount(reportId), 0u);

    // The quarantine must hold exactly one entry, under the full original path.
    EXPECT_THAT(QuarantinedPaths(program), ElementsAre(toQuarantine));
}

}  // namespace
}  // namespace IntegrationTests
