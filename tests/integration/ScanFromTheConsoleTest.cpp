// The suite's main road, through the real programs: the service started by its helper from a copy of the install
// tree, the definitions and their location in place as an installer leaves them, a custom scan started from the
// command line, and the scan's report read back from the scan history; and the same service without definitions.
#include "ConsoleRun.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ServiceProgramsTestSupport;
using namespace IntegrationTests;
namespace fs = boost::filesystem;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;

CorvaneCommandLineTests::ConsoleRun RunCommandLine(const fs::path& installFolder,
                                                   const std::vector<std::string>& arguments) {
    return CorvaneCommandLineTests::RunConsoleProgram(installFolder / "CorvaneCommandLine", arguments);
}

TEST(ScanFromTheConsole, ACustomScanReportsEveryPlantedFileAndNoCleanOne) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path installRoot = folder.Path() / "install";
    CopyInstallTree(InstallRoot, installRoot);
    const fs::path installFolder = installRoot / InstallFolderName;
    CorvaneDemoClient::WriteDefinitions(installRoot / AntimalwareDefinitions / "loc1");
    CorvaneDemoClient::WriteDefinitionsLocation(0);
    // The report names files by the real folders above the scanned one, and the test run's folder may lie
    // below a link (a temporary folder that is one).
    const fs::path sampleFolder = fs::canonical(folder.Path()) / "samples";
    const CorvaneDemoClient::Samples samples = CorvaneDemoClient::WriteSamples(sampleFolder);

    const RunningService service(installFolder);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    // A user who wants archives looked into sets this for custom scans; the command line leaves it alone.
    CorvaneDemoClient::ScanArchivesInCustomScans(true);
    const std::uint64_t before = CorvaneDemoClient::LastReportId();

    const CorvaneCommandLineTests::ConsoleRun scan = RunCommandLine(installFolder, {"--custom", sampleFolder.string()});
    EXPECT_EQ(scan.output, "");
    EXPECT_EQ(scan.errors, "");
    EXPECT_EQ(scan.exitCode, 0);

    const auto report = CorvaneDemoClient::WaitForReport(before, std::chrono::seconds(90));
    ASSERT_TRUE(report) << "no scan report";
    EXPECT_EQ(report->report.ScanType, CorvaneCommon::ScanType::Custom);
    EXPECT_EQ(report->report.ScanMode, CorvaneCommon::ScanMode::Manual);

    auto detectionsOf = [&](const fs::path& file) {
        std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> found;
        for (const auto& object : report->infectedObjects)
            if (StringHelper::ToNarrow(object.ObjectPath) == file.string()) found.push_back(object);
        return found;
    };
    for (const fs::path& planted : samples.planted) {
        SCOPED_TRACE(planted.string());
        const auto found = detectionsOf(planted);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].ThreatName, CorvaneDemoClient::EicarThreatName);
        EXPECT_EQ(found[0].ObjectStatus, CorvaneAntiMalwareEngine::ObjectStatus::Infected);
    }
    for (const fs::path& clean : samples.clean) EXPECT_TRUE(detectionsOf(clean).empty()) << clean;
    EXPECT_EQ(report->infectedObjects.size(), samples.planted.size());

    // The main job's verdicts agree, also when the sample folder is named through a link, as it is when the build
    // folder is one: the report names the files by their real folders.
    {
        const fs::path linked = folder.Path() / "linked samples";
        fs::create_directory_symlink(sampleFolder, linked);
        std::ostringstream direct, throughLink;
        EXPECT_TRUE(CorvaneDemoClient::CheckVerdicts(*report, samples, direct)) << direct.str();
        EXPECT_TRUE(CorvaneDemoClient::CheckVerdicts(*report, CorvaneDemoClient::SampleLayout(linked), throughLink))
            << throughLink.str();
        CorvaneDemoClient::Samples swapped;
        swapped.planted = samples.clean;
        swapped.clean = samples.planted;
        std::ostringstream wrong;
        EXPECT_FALSE(CorvaneDemoClient::CheckVerdicts(*report, swapped, wrong));
    }

    // The command line left the three system areas switched off for later custom scans, and the custom path list
    // is the folder it named.
    {
        using CorvaneCommon::ScanType;
        const RCF::RcfInitDeinit framework;
        CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcScanner> scanner(
            RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<CorvaneServiceKernel::IRpcScanner>()));
        EXPECT_FALSE(scanner.ScanRegistry(ScanType::Custom));
        EXPECT_FALSE(scanner.ScanProcesses(ScanType::Custom));
        EXPECT_FALSE(scanner.ScanCookies(ScanType::Custom));
        EXPECT_TRUE(scanner.ScanArchives(ScanType::Custom));
        std::vector<CorvaneScanner::ScanPath> paths;
        scanner.QueryScanPaths(ScanType::Custom, 0, 10, paths);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(StringHelper::ToNarrow(paths[0].Path), sampleFolder.string());
    }

    const CorvaneCommandLineTests::ConsoleRun info = RunCommandLine(installFolder, {"--definitions-info"});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_NE(info.output.find("\tSignatures Count: 1\n"), std::string::npos) << info.output;

    const CorvaneCommandLineTests::ConsoleRun lastFullScan = RunCommandLine(installFolder, {"--last-full-scan-time"});
    EXPECT_EQ(lastFullScan.output, "Last Full Scan: N/A\n");
    EXPECT_EQ(lastFullScan.exitCode, 0);
}

// A service that has no definitions runs without its scanner module. The service still takes the requests, so
// the command line delivers them, writes nothing and succeeds, and no scan starts.
TEST(ScanFromTheConsole, WithoutDefinitionsTheServiceTakesTheScanAndStartsNothing) {
    const CorvaneTestSupport::TemporaryFolder folder;
    // A data folder of its own, so no location row of another test leads the service to definitions.
    const CorvaneTestSupport::ScopedEnvironment appData("CORVANE_COMMON_APPDATA", (folder.Path() / "appdata").string());
    const CorvaneTestSupport::ScopedEnvironment sockets("CORVANE_RPC_DIR", (folder.Path() / "rpc").string());
    const fs::path installRoot = folder.Path() / "install";
    CopyInstallTree(InstallRoot, installRoot);
    const fs::path installFolder = installRoot / InstallFolderName;

    const RunningService service(installFolder);
    ASSERT_TRUE(service.Started());
    std::optional<bool> initialized;
    ASSERT_TRUE(WaitUntil([&] {
        try {
            const RCF::RcfInitDeinit framework;
            initialized =
                CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcScanner>(
                    RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<CorvaneServiceKernel::IRpcScanner>()))
                    .Initialized();
            return true;
        } catch (const RCF::Exception&) {
            return false;
        }
    })) << "the service did not serve its scanner interface";
    ASSERT_EQ(initialized, false);

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--quick"}, {"--custom", (folder.Path() / "nothing here").string()}}) {
        const CorvaneCommandLineTests::ConsoleRun scan = RunCommandLine(installFolder, arguments);
        EXPECT_EQ(scan.output, "");
        EXPECT_EQ(scan.errors, "");
        EXPECT_EQ(scan.exitCode, 0);
    }
    EXPECT_EQ(CorvaneDemoClient::LastReportId(), 0u);

    const CorvaneCommandLineTests::ConsoleRun info = RunCommandLine(installFolder, {"--definitions-info"});
    EXPECT_EQ(info.output, "Definitions Info:\n\tSignatures Count: N/A\n\tRelease Date: N/A\n\tVersion: N/A\n");
    EXPECT_EQ(info.exitCode, 0);
}

}  // namespace
