// A nested-archive bomb scanned through the real programs: the service started from a copy of the install tree,
// a custom scan started from the command line, the report read back from the scan history. The archive's last
// member is the test file: the report names it found, or lists the archive as not fully scanned; the archive is
// never passed over as clean.
#include "ConsoleRun.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include "CorvaneTestSupport/NestedArchive.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestSamples.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <string>
#include <vector>

namespace {

using namespace IntegrationTests;
namespace fs = boost::filesystem;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;

using CorvaneTestSupport::Eicar;

TEST(NestedArchiveScan, TheBombsLastMemberIsFoundOrTheArchiveIsListedAsNotFullyScanned) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path installRoot = folder.Path() / "install";
    CopyInstallTree(InstallRoot, installRoot);
    const fs::path installFolder = installRoot / InstallFolderName;
    CorvaneDemoClient::WriteDefinitions(installRoot / AntimalwareDefinitions / "loc1");
    CorvaneDemoClient::WriteDefinitionsLocation(0);
    const fs::path sampleFolder = fs::canonical(folder.Path()) / "samples";
    const fs::path bomb = sampleFolder / "bomb.zip";
    CorvaneTestSupport::WriteFile(bomb, CorvaneTestSupport::NestedArchiveBomb("eicar.com", Eicar()));

    const RunningService service(installFolder);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    CorvaneDemoClient::ScanArchivesInCustomScans(true);
    const std::uint64_t before = CorvaneDemoClient::LastReportId();

    const CorvaneCommandLineTests::ConsoleRun scan = CorvaneCommandLineTests::RunConsoleProgram(
        installFolder / "CorvaneCommandLine", {"--custom", sampleFolder.string()});
    EXPECT_EQ(scan.exitCode, 0) << scan.errors;

    const auto report = CorvaneDemoClient::WaitForReport(before, std::chrono::seconds(90));
    ASSERT_TRUE(report) << "no scan report";
    std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> listed;
    for (const auto& object : report->infectedObjects)
        if (StringHelper::ToNarrow(object.ObjectPath) == bomb.string()) listed.push_back(object);
    ASSERT_EQ(listed.size(), 1u) << "the archive is not in the report: it was passed over as clean";
    if (listed[0].ObjectStatus == CorvaneAntiMalwareEngine::ObjectStatus::Infected) {
        EXPECT_EQ(listed[0].ThreatName, CorvaneDemoClient::EicarThreatName);
    } else {
        EXPECT_EQ(listed[0].ObjectStatus, CorvaneAntiMalwareEngine::ObjectStatus::ScanFailed);
    }
}

}  // namespace
