// What a user meets when the service's scan engine fails, as a person meets it through the desktop's browser view:
// the real service from a copy of the install tree (its engine processes marked, so the test finds and kills the
// engine's host), the real CorvaneDesktop and CorvaneTray (on a session bus of the test's own), headless chromium
// driven by tests/browser/engine-road.mjs, and the real command line. The engine's host killed during a scan, then
// unable to start again on definitions that cannot be loaded, then back: each scan tells what became of it, the
// dashboard, the tray and the notification center tell the failed engine while it lasts, the command line exits
// non-zero, and the service's log tells the failure in a few lines.

#include "BrowserRoad.h"
#include "ConsoleRun.h"
#include "CorvaneServiceKernel/IRpcNotificationCenter.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneTestSupport/PrivateSessionBus.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestPanel.h"
#include "CorvaneTestSupport/Wait.h"
#include "DemoClient.h"
#include "EngineWorkers.h"
#include "InstalledService.h"
#include "Logger/ILogger.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "ServiceSetting.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using namespace std::chrono_literals;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const fs::path BrowserTestFolder = CORVANE_BROWSER_TEST_FOLDER;
const fs::path ScreenshotFolder = CORVANE_BROWSER_SCREENSHOTS;
constexpr std::chrono::seconds TestLimit{CORVANE_ROAD_TIMEOUT};

const std::string EngineFailedHeadline = "Your computer is not protected: the scan engine is not working";

bool EngineFailed() {
    try {
        return Direct<Kernel::IRpcNotificationCenter>().Actual(Kernel::NotificationType::ScanEngineFailed);
    } catch (const RCF::Exception&) {
        return false;
    }
}

// Kills the engine's host of the service carrying `mark`; what went wrong otherwise. With `duringAScan`, once the
// service's scan has an engine worker, held (stopped) so that the object it holds is in flight when the host goes.
std::string KillEngineHost(const std::string& mark, bool duringAScan) {
    if (duringAScan && HoldEngineWorkers(mark, 1) < 1) return "the scan ran no engine worker";
    const std::vector<pid_t> hosts = EngineHosts(mark);
    if (hosts.size() != 1) return "the service runs " + std::to_string(hosts.size()) + " engine hosts";
    if (::kill(hosts.front(), SIGKILL) != 0) return "the engine's host could not be killed";
    return "ok";
}

// The tray of the desktop's user, on a session bus of the test's own, whose icon's tooltip the test reads as a panel
// does. Its process is stopped by its destructor.
class TrayOnItsBus {
  public:
    TrayOnItsBus(const fs::path& install, const ViewFolders& folders) : panel_(bus_.Address()) {
        tray_.emplace(ServiceProgramsTestSupport::StartProgram(
            install / "CorvaneTray", {},
            {"DBUS_SESSION_BUS_ADDRESS=" + bus_.Address(), "XDG_RUNTIME_DIR=" + folders.runtime.string()}));
    }
    ~TrayOnItsBus() { tray_->Stop(); }
    TrayOnItsBus(const TrayOnItsBus&) = delete;
    TrayOnItsBus& operator=(const TrayOnItsBus&) = delete;

    // "ok <tooltip>" once the tooltip holds `wanted`; what it said otherwise.
    std::string TooltipHolding(const std::string& wanted) {
        if (!panel_.WaitForRegistrations(1)) return "the tray's icon did not register";
        const std::string item = "org.kde.StatusNotifierItem-" + std::to_string(tray_->Pid()) + "-1";
        std::string title;
        CorvaneTestSupport::PollUntil([&] {
            try {
                title = panel_.ItemToolTipTitle(item);
            } catch (const std::exception& failure) {
                title = std::string("no tooltip: ") + failure.what();
            }
            return title.find(wanted) != std::string::npos;
        });
        return title.find(wanted) != std::string::npos ? "ok " + title : "the tray's tooltip reads \"" + title + "\"";
    }

  private:
    CorvaneTestSupport::PrivateSessionBus bus_;
    CorvaneTestSupport::TestPanel panel_;
    std::optional<StartedProcess> tray_;
};

TEST(EngineFailureBrowserTest, AFailedEngineIsToldAsFailedEverywhereUntilItRunsAgainAndTheLogSaysSoInAFewLines) {
    const auto deadline = std::chrono::steady_clock::now() + TestLimit - 20s;
    const std::string missing = MissingPrerequisite(BrowserTestFolder);
    ASSERT_TRUE(missing.empty()) << missing;
    const RCF::RcfInitDeinit framework;
    const CorvaneTestSupport::TemporaryFolder temporary;
    const std::string mark = temporary.Path().string();
    const CorvaneTestSupport::ScopedEnvironment marked(EngineWorkersMark, mark);

    const fs::path installRoot = temporary.Path() / "install";
    const fs::path install = installRoot / InstallFolderName;
    CopyInstallTree(InstallRoot, installRoot);
    CopySkin(install);
    const fs::path definitions = installRoot / AntimalwareDefinitions / "loc1";
    const fs::path aside = temporary.Path() / "definitions-aside";
    CorvaneDemoClient::WriteDefinitions(definitions);
    CorvaneDemoClient::WriteDefinitionsLocation(0);
    // Clean files enough for the scan to be under way when the host goes, and a folder holding the test file.
    const fs::path many = fs::canonical(temporary.Path()) / "many";
    for (int i = 0; i < 3000; ++i)
        CorvaneTestSupport::WriteFile(many / ("d" + std::to_string(i % 20)) / ("clean-" + std::to_string(i) + ".txt"),
                                      "nothing to see here, file " + std::to_string(i) + "\n");
    const fs::path virus = fs::canonical(temporary.Path()) / "virus";
    CorvaneDemoClient::WriteEicar(virus / "eicar.com");
    CorvaneTestSupport::WriteFile(virus / "clean.txt", "nothing to see\n");
    const ViewFolders folders(temporary.Path());

    const RunningService service(install);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(MarkPinSetUpCompleted());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(40s));
    const pid_t servicePid = ProcessOf(install / "CorvaneService");
    ASSERT_NE(servicePid, 0);
    TrayOnItsBus tray(install, folders);
    StartedProcess desktop(
        ServiceProgramsTestSupport::StartProgram(install / "CorvaneDesktop", {}, folders.ProgramEnvironment()));
    fs::path addressFile;
    ASSERT_TRUE(WaitForAddressFile(desktop, folders, addressFile));

    // The service's log from the host's first end on: what it says of the failure, however many files it cost.
    std::size_t logBefore = 0;
    const auto answer = [&](const std::string& request) -> std::string {
        try {
            if (request == "clear-custom") {
                Direct<Kernel::IRpcScanner>().ClearScanPaths(CorvaneCommon::ScanType::Custom);
                return "ok";
            }
            if (request == "kill-host") {
                logBefore = ServiceProgramsTestSupport::ReadProgramLog("CorvaneService", servicePid).size();
                const std::string killed = KillEngineHost(mark, true);
                // The held worker dies with its host; any other goes on.
                ReleaseEngineWorkers(mark);
                return killed;
            }
            if (request == "break-definitions") {
                fs::rename(definitions, aside);
                fs::create_directories(definitions);
                const std::string killed = KillEngineHost(mark, false);
                if (killed != "ok") return killed;
                return CorvaneTestSupport::PollUntil(EngineFailed, 30s) ? "ok" : "the service never told the failure";
            }
            if (request == "tray-tooltip") return tray.TooltipHolding(EngineFailedHeadline);
            if (request == "console-scan") {
                const auto scan = CorvaneCommandLineTests::RunConsoleProgram(install / "CorvaneCommandLine",
                                                                             {"--custom", virus.string()});
                std::cout << "the command line exited " << scan.exitCode << ": " << scan.output << std::endl;
                if (scan.exitCode == 0 || scan.output.find("The scan failed: ") == std::string::npos ||
                    scan.output.find("the scan engine could not be started again") == std::string::npos)
                    return "the command line exited " + std::to_string(scan.exitCode) + " with: " + scan.output;
                return "ok";
            }
            if (request == "restore-definitions") {
                fs::remove_all(definitions);
                fs::rename(aside, definitions);
                return CorvaneTestSupport::PollUntil([] { return !EngineFailed(); }, 30s)
                           ? "ok"
                           : "the service still tells the failure";
            }
            if (request == "log-lines") {
                const auto log = ServiceProgramsTestSupport::ReadProgramLog("CorvaneService", servicePid);
                std::size_t lines = 0;
                for (std::size_t i = logBefore; i < log.size(); ++i) {
                    if (log[i].level < Logger::LevelWarning) continue;
                    ++lines;
                    std::wcout << L"logged: " << log[i].component << L" " << log[i].message << std::endl;
                }
                if (lines >= 20) return "the log told the failure in " + std::to_string(lines) + " lines";
                return "ok " + std::to_string(lines);
            }
        } catch (const std::exception& failure) {
            return request + " failed: " + failure.what();
        }
        return "unknown request " + request;
    };

    const fs::path requests = temporary.Path() / "requests";
    fs::create_directories(requests);
    const fs::path screenshots = ScreenshotFolder / "engine-road";
    fs::remove_all(screenshots);
    const std::optional<int> road = RunScript(BrowserTestFolder, "engine-road.mjs", folders, addressFile,
                                              {requests.string(), screenshots.string(), many.string(), virus.string()},
                                              deadline, ScriptRequests{requests, answer});
    ASSERT_TRUE(road) << "the engine road did not end in time (screenshots in " << screenshots << ")";
    EXPECT_EQ(*road, 0) << "screenshots in " << screenshots;
    EXPECT_EQ(desktop.Stop(), 0);
}

}  // namespace
}  // namespace IntegrationTests
