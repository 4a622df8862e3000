// The suite's main road, through the real programs: the service started by its helper from a copy of the install
// tree, the definitions and their location in place as an installer leaves them, a custom scan started from the
// command line, and the scan's report read back from the scan history.
#include "ConsoleRun.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "DemoClient.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace ServiceProgramsTestSupport;
namespace fs = boost::filesystem;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const fs::path InstallFolderName = fs::path("Corvane") / "11";
const fs::path AntimalwareDefinitions = fs::path("Antimalware Engine") / "3.0.129.0" / "definitions";

bool IsProgram(const fs::path& file) {
    const fs::file_status status = fs::symlink_status(file);
    return fs::is_regular_file(status) && (status.permissions() & fs::owner_exe) &&
           file.filename().string().find(".so") == std::string::npos;
}

// A copy of the install tree for this test alone. The programs are copied: a program finds the install folder,
// and from it the engine folders, through its own path, which a link would lead back into the build tree. The
// libraries and data files are links to the built ones. The definitions folders start empty, so what the test
// puts there reaches no other test and leaves the build tree as it was.
void CopyInstallTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (fs::recursive_directory_iterator entry(from), end; entry != end; ++entry) {
        const fs::path relative = fs::relative(entry->path(), from);
        const fs::path target = to / relative;
        if (fs::is_directory(fs::symlink_status(entry->path()))) {
            fs::create_directories(target);
            if (entry->path().filename() == "definitions") {
                for (const char* location : {"loc1", "loc2", "loc3"}) fs::create_directories(target / location);
                entry.disable_recursion_pending();
            }
        } else if (IsProgram(entry->path())) {
            fs::copy_file(entry->path(), target);
        } else {
            fs::create_symlink(entry->path(), target);
        }
    }
}

std::size_t SocketCount() {
    const fs::path folder = std::getenv("CORVANE_RPC_DIR");
    if (!fs::exists(folder)) return 0;
    return static_cast<std::size_t>(std::count_if(
        fs::directory_iterator(folder), fs::directory_iterator(),
        [](const fs::directory_entry& entry) { return fs::status(entry.path()).type() == fs::socket_file; }));
}

// Stops the service however the test ends, so no service outlives its test run.
class RunningService {
  public:
    explicit RunningService(fs::path installFolder) : installFolder_(std::move(installFolder)) {
        started_ = RunProgram(installFolder_ / "CorvaneServiceHelper", {"--service-start"}) == 0;
    }
    ~RunningService() {
        if (!started_) return;
        EXPECT_EQ(RunProgram(installFolder_ / "CorvaneServiceHelper", {"--service-stop"}), 0);
        EXPECT_TRUE(WaitUntil([] { return SocketCount() == 0; })) << SocketCount() << " sockets left";
    }
    bool Started() const { return started_; }

  private:
    fs::path installFolder_;
    bool started_ = false;
};

TEST(ScanFromTheConsole, ACustomScanReportsEveryPlantedFileAndNoCleanOne) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path installRoot = folder.Path() / "install";
    CopyInstallTree(InstallRoot, installRoot);
    const fs::path installFolder = installRoot / InstallFolderName;
    CorvaneDemoClient::WriteDefinitions(installRoot / AntimalwareDefinitions / "loc1");
    CorvaneDemoClient::WriteDefinitionsLocation(0);
    const fs::path sampleFolder = folder.Path() / "samples";
    const CorvaneDemoClient::Samples samples = CorvaneDemoClient::WriteSamples(sampleFolder);

    const RunningService service(installFolder);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    // A user who wants archives looked into sets this for custom scans; the command line leaves it alone.
    CorvaneDemoClient::ScanArchivesInCustomScans(true);
    const std::uint64_t before = CorvaneDemoClient::LastReportId();

    const fs::path commandLine = installFolder / "CorvaneCommandLine";
    const CorvaneCommandLineTests::ConsoleRun scan =
        CorvaneCommandLineTests::RunConsoleProgram(commandLine, {"--custom", sampleFolder.string()});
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

    const CorvaneCommandLineTests::ConsoleRun info =
        CorvaneCommandLineTests::RunConsoleProgram(commandLine, {"--definitions-info"});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_NE(info.output.find("\tSignatures Count: 1\n"), std::string::npos) << info.output;

    const CorvaneCommandLineTests::ConsoleRun lastFullScan =
        CorvaneCommandLineTests::RunConsoleProgram(commandLine, {"--last-full-scan-time"});
    EXPECT_EQ(lastFullScan.output, "Last Full Scan: N/A\n");
    EXPECT_EQ(lastFullScan.exitCode, 0);
}

}  // namespace
