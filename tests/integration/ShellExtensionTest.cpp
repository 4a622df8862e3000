// The file managers' scan action through the real service: the handler, run from a copy of the install tree as a
// file manager runs it, starts a context-menu scan that a program of the session follows through its callbacks
// to the report; the scanner's refusal and a stopped service come back as the handler's exit codes; and every
// desktop the handler opened is stopped by its pid.
#include "ConsoleRun.h"
#include "InstalledService.h"
#include "ScanningProgram.h"

#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;

// Stops the desktop the handler opened (it starts detached and may take a moment to appear), by its pid; a desktop
// it never started is no failure of this step, the caller checks that.
bool StopDesktop(const fs::path& installFolder) {
    const fs::path desktop = fs::canonical(installFolder / "CorvaneDesktop");
    pid_t pid = 0;
    ServiceProgramsTestSupport::WaitUntil([&] { return (pid = ProcessOf(desktop)) != 0; });
    if (pid == 0) return false;
    ::kill(pid, SIGTERM);
    if (!ServiceProgramsTestSupport::WaitUntil([&] { return ::kill(pid, 0) != 0; })) ::kill(pid, SIGKILL);
    return ServiceProgramsTestSupport::WaitUntil([&] { return ProcessOf(desktop) == 0; });
}

TEST(ShellExtension, TheHandlersScanRunsInTheServiceAndItsOutcomesAreItsExitCodes) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path installRoot = folder.Path() / "install";
    InstallWithTestDefinitions(InstallRoot, installRoot);
    const fs::path installFolder = installRoot / InstallFolderName;
    const fs::path handler = installFolder / "CorvaneShellExtension";
    // The report names files by the real folders above the scanned one.
    const fs::path samples = fs::canonical(folder.Path()) / "selected";
    CorvaneDemoClient::WriteEicar(samples / "eicar.com");
    CorvaneTestSupport::WriteFile(samples / "clean.txt", "nothing to see\n");

    {
        const RunningService service(installFolder);
        ASSERT_TRUE(service.Started());
        ASSERT_TRUE(MarkPinSetUpCompleted());
        ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
        const RCF::RcfInitDeinit framework;
        ScanningProgram program;

        const CorvaneCommandLineTests::ConsoleRun scan =
            CorvaneCommandLineTests::RunConsoleProgram(handler, {"--scan", samples.string()});
        EXPECT_EQ(scan.exitCode, 0) << scan.errors;
        EXPECT_EQ(scan.errors, "");
        EXPECT_TRUE(program.events.WaitFor("ScanStarted 0 3")) << "a manual context-menu scan";
        const std::string done = program.events.WaitForPrefix("ScanDone ");
        ASSERT_FALSE(done.empty()) << ::testing::PrintToString(program.events.Events());
        const std::uint64_t reportId = std::stoull(done.substr(std::string("ScanDone ").size()));
        EXPECT_TRUE(StopDesktop(installFolder)) << "the handler opened no desktop";

        Kernel::RcfClient<Kernel::IRpcScannerHistory> history(
            RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScannerHistory>()));
        history.Identify(program.processId, program.programPath);
        Kernel::ScannerHistoryReport report;
        history.QueryReport(reportId, report);
        EXPECT_EQ(report.ScanType, CorvaneCommon::ScanType::ContextMenu);
        ASSERT_EQ(history.TotalInfectedObjectsCount(reportId), 1u);
        std::vector<Kernel::ScannerHistoryInfectedObject> detections;
        history.QueryTotalInfectedObjects(reportId, 0, 10, detections);
        ASSERT_EQ(detections.size(), 1u);
        EXPECT_EQ(StringHelper::ToNarrow(detections[0].ObjectPath), (samples / "eicar.com").string());

        // The threat waits to be cleaned: the scanner takes no other scan, and says so.
        const CorvaneCommandLineTests::ConsoleRun again =
            CorvaneCommandLineTests::RunConsoleProgram(handler, {"--scan", (samples / "clean.txt").string()});
        EXPECT_EQ(again.exitCode, 4);
        EXPECT_EQ(again.errors.rfind("The scan was not started: ", 0), 0u) << again.errors;
        EXPECT_GT(again.errors.size(), std::string("The scan was not started: \n").size());
        EXPECT_TRUE(StopDesktop(installFolder)) << "the handler opened no desktop";
    }

    const CorvaneCommandLineTests::ConsoleRun away =
        CorvaneCommandLineTests::RunConsoleProgram(handler, {"--scan", samples.string()});
    EXPECT_EQ(away.exitCode, 1);
    EXPECT_EQ(away.errors, "Corvane Service is not available\n");
    EXPECT_TRUE(StopDesktop(installFolder)) << "the handler opened no desktop";
}

}  // namespace
}  // namespace IntegrationTests
