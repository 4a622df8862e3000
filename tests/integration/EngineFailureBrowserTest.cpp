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
#include "CorvaneTestSupport/ArchiveSamples.h"
#include "CorvaneTestSupport/PrivateSessionBus.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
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

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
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

// Kills the engine's host of the service carrying `mark`; what went wrong otherwise. With `scanned` (the folder a
// scan runs through), once an engine worker holds one of its files, held (stopped) so that the object is in flight
// when the host goes: a worker that is only there, idle, may go with its host and cost the scan nothing.
std::string KillEngineHost(const std::string& mark, const std::optional<fs::path>& scanned) {
    if (scanned && HoldEngineWorkerHolding(mark, scanned->string()) == 0)
        return "no engine worker held a file of the scan";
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

// What a road has of its service: the install folder, the desktop's folders and the service's process.
struct RoadService {
    fs::path install;
    const ViewFolders& folders;
    pid_t pid = 0;
};

// One road of engine-road.mjs on a service of its own, from a copy of the install tree whose definitions `prepare`
// may change (it returns the road's folder arguments); the road's requests are answered by `answer`, made once the
// service and the desktop run. With `dataDisk` the service's data folder, and the engine's temporary root with it,
// lie on that small file system, in a mount namespace of the road's own.
void RunEngineRoad(const std::string& road, const std::function<std::vector<std::string>(const fs::path&)>& prepare,
                   const std::function<RequestAnswer(const RoadService&)>& answerFor,
                   const CorvaneTestSupport::SmallFileSystem* dataDisk = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + TestLimit - 20s;
    const std::string missing = MissingPrerequisite(BrowserTestFolder);
    ASSERT_TRUE(missing.empty()) << missing;
    const auto run = [&] {
        const RCF::RcfInitDeinit framework;
        const CorvaneTestSupport::TemporaryFolder temporary;
        const fs::path installRoot = temporary.Path() / "install";
        CopyInstallTree(InstallRoot, installRoot);
        CopySkin(installRoot / InstallFolderName);
        CorvaneDemoClient::WriteDefinitions(installRoot / AntimalwareDefinitions / "loc1");
        CorvaneDemoClient::WriteDefinitionsLocation(0);
        const std::vector<std::string> folderArguments = prepare(fs::canonical(temporary.Path()));
        const ViewFolders folders(temporary.Path());

        const RunningService service(installRoot / InstallFolderName);
        ASSERT_TRUE(service.Started());
        ASSERT_TRUE(MarkPinSetUpCompleted());
        ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(40s));
        const RoadService started{installRoot / InstallFolderName, folders,
                                  ProcessOf(installRoot / InstallFolderName / "CorvaneService")};
        ASSERT_NE(started.pid, 0);
        const RequestAnswer answer = answerFor(started);
        StartedProcess desktop(ServiceProgramsTestSupport::StartProgram(started.install / "CorvaneDesktop", {},
                                                                        folders.ProgramEnvironment()));
        fs::path addressFile;
        ASSERT_TRUE(WaitForAddressFile(desktop, folders, addressFile));
        const fs::path requests = temporary.Path() / "requests";
        fs::create_directories(requests);
        const fs::path screenshots = ScreenshotFolder / ("engine-road-" + road);
        fs::remove_all(screenshots);
        std::vector<std::string> arguments = {road, requests.string(), screenshots.string()};
        arguments.insert(arguments.end(), folderArguments.begin(), folderArguments.end());
        const std::optional<int> ran = RunScript(BrowserTestFolder, "engine-road.mjs", folders, addressFile, arguments,
                                                 deadline, ScriptRequests{requests, answer});
        ASSERT_TRUE(ran) << "the " << road << " road did not end in time (screenshots in " << screenshots << ")";
        EXPECT_EQ(*ran, 0) << "screenshots in " << screenshots;
        EXPECT_EQ(desktop.Stop(), 0);
    };
    if (!dataDisk) return run();
    dataDisk->Run([&](const fs::path& root) {
        const CorvaneTestSupport::ScopedEnvironment appdata("CORVANE_COMMON_APPDATA", (root / "appdata").string());
        const CorvaneTestSupport::ScopedEnvironment engineTemp("CORVANE_ENGINE_TEMP", (root / "engine-temp").string());
        run();
    });
}

TEST(EngineFailureBrowserTest, AFailedEngineIsToldAsFailedEverywhereUntilItRunsAgainAndTheLogSaysSoInAFewLines) {
    const CorvaneTestSupport::TemporaryFolder markFolder;
    const std::string mark = markFolder.Path().string();
    const CorvaneTestSupport::ScopedEnvironment marked(EngineWorkersMark, mark);
    fs::path definitions;
    fs::path aside;
    fs::path virus;
    fs::path many;
    RunEngineRoad(
        "engine",
        [&](const fs::path& temporary) {
            definitions = temporary / "install" / AntimalwareDefinitions / "loc1";
            aside = temporary / "definitions-aside";
            // Clean files enough for the scan to be under way when the host goes, and a folder holding the test
            // file.
            many = temporary / "many";
            for (int i = 0; i < 10000; ++i)
                CorvaneTestSupport::WriteFile(
                    many / ("d" + std::to_string(i % 20)) / ("clean-" + std::to_string(i) + ".txt"),
                    "nothing to see here, file " + std::to_string(i) + "\n");
            virus = temporary / "virus";
            CorvaneDemoClient::WriteEicar(virus / "eicar.com");
            CorvaneTestSupport::WriteFile(virus / "clean.txt", "nothing to see\n");
            return std::vector<std::string>{many.string(), virus.string()};
        },
        [&](const RoadService& service) -> RequestAnswer {
            auto tray = std::make_shared<TrayOnItsBus>(service.install, service.folders);
            // The service's log from the host's first end on: what it says of the failure, however many files it
            // cost.
            auto logBefore = std::make_shared<std::size_t>(0);
            return [&, service, tray, logBefore](const std::string& request) -> std::string {
                try {
                    if (request == "clear-custom") {
                        Direct<Kernel::IRpcScanner>().ClearScanPaths(CorvaneCommon::ScanType::Custom);
                        return "ok";
                    }
                    if (request == "kill-host") {
                        *logBefore = ServiceProgramsTestSupport::ReadProgramLog("CorvaneService", service.pid).size();
                        const std::string killed = KillEngineHost(mark, many);
                        // The held worker dies with its host; any other goes on.
                        ReleaseEngineWorkers(mark);
                        return killed;
                    }
                    if (request == "break-definitions") {
                        fs::rename(definitions, aside);
                        fs::create_directories(definitions);
                        const std::string killed = KillEngineHost(mark, std::nullopt);
                        if (killed != "ok") return killed;
                        return CorvaneTestSupport::PollUntil(EngineFailed, 30s) ? "ok"
                                                                                : "the service never told the failure";
                    }
                    if (request == "tray-tooltip") return tray->TooltipHolding(EngineFailedHeadline);
                    if (request == "console-scan") {
                        const auto scan = CorvaneCommandLineTests::RunConsoleProgram(
                            service.install / "CorvaneCommandLine", {"--custom", virus.string()});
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
                        const auto log = ServiceProgramsTestSupport::ReadProgramLog("CorvaneService", service.pid);
                        std::size_t lines = 0;
                        for (std::size_t i = *logBefore; i < log.size(); ++i) {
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
        });
}

// The newest report's rows, each with a path and a threat or why it was not judged, and its counts no threat:
// "ok" or what was wrong.
std::string NewestReportCountsNoThreat() {
    auto history = Direct<Kernel::IRpcScannerHistory>();
    std::vector<Kernel::ScannerHistoryReport> reports;
    history.QueryReports(0, 1000, reports);
    if (reports.empty()) return "no report";
    const auto newest = std::max_element(reports.begin(), reports.end(),
                                         [](const auto& left, const auto& right) { return left.Id < right.Id; });
    if (newest->Fates.Total() != 0 || newest->NotShownFates.Total() != 0)
        return "the report counts " + std::to_string(newest->Fates.Total()) + " threats";
    std::vector<Kernel::ScannerHistoryInfectedObject> rows;
    for (std::uint64_t offset = 0;; offset = rows.size()) {
        history.QueryInfectedObjectsByFate(newest->Id, Kernel::ScannerHistoryFate::Every, offset, 500, rows);
        if (rows.size() == offset) break;
    }
    for (const auto& row : rows)
        if (row.ObjectPath.empty() || (row.ThreatName.empty() && row.ExtraText.empty()))
            return "row " + std::to_string(row.Id) + " has no path, or neither a threat nor why it was not judged: \"" +
                   StringHelper::ToNarrow(row.ObjectPath) + "\"";
    std::map<std::wstring, std::size_t> reasons;
    for (const auto& row : rows) ++reasons[row.ExtraText];
    std::cout << "report " << newest->Id << ": " << newest->FilesScanned << " files scanned, failure \""
              << StringHelper::ToNarrow(newest->Failure) << "\", rows not judged:";
    for (const auto& [reason, count] : reasons) std::cout << " " << StringHelper::ToNarrow(reason) << " " << count;
    std::cout << std::endl;
    return "ok";
}

// A data folder (and the engine's temporary root in it) on a small memory file system of the test's own, filled by
// what the engine extracts from archives of no threat: five scans in a row, none counts or records a threat.
TEST(EngineFailureBrowserTest, ScansThatFillTheDataFolderNeverCountOrRecordAThreatWhereThereIsNone) {
    const fs::path diskFolder = fs::temp_directory_path() / ("engine-data-disk-" + std::to_string(::getpid()));
    fs::create_directories(diskFolder);
    const CorvaneTestSupport::SmallFileSystem disk(diskFolder, 32 * 1024 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    RunEngineRoad(
        "full-disk",
        [](const fs::path& temporary) {
            // Each archive small on disk, its member of 16 MiB when extracted: two at once fill the data folder.
            const fs::path archives = temporary / "archives";
            const std::string zip = CorvaneTestSupport::ZipArchive(
                {{"readme.txt", "nothing to see\n"}, {"zeros.bin", std::string(16 << 20, '\0')}});
            for (int i = 0; i < 60; ++i)
                CorvaneTestSupport::WriteFile(archives / ("archive-" + std::to_string(i) + ".zip"), zip);
            return std::vector<std::string>{archives.string()};
        },
        [](const RoadService&) -> RequestAnswer {
            return [](const std::string& request) -> std::string {
                try {
                    if (request == "clear-custom") {
                        Direct<Kernel::IRpcScanner>().ClearScanPaths(CorvaneCommon::ScanType::Custom);
                        return "ok";
                    }
                    if (request == "report-rows") return NewestReportCountsNoThreat();
                } catch (const std::exception& failure) {
                    return request + " failed: " + failure.what();
                }
                return "unknown request " + request;
            };
        },
        &disk);
    fs::remove_all(diskFolder);
}

}  // namespace
}  // namespace IntegrationTests
