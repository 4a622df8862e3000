// What the dashboard tells of the protection state, as a person sees it through the desktop's browser view: the real
// service from a copy of the install tree inside a file system that real-time protection watches (a tmpfs mounted in
// a mount namespace of the test's own, as root), the real CorvaneDesktop and headless chromium driven by
// tests/browser/truth-road.mjs. Each road has a service start of its own: the dashboard's real-time switch turned off
// by a desktop of `nobody`, refused and told, protection staying on; and the headline following the threats a scan
// of this user left waiting, and their clean; the notification center's postponed row, the PIN set-up's summary and a
// definitions check telling what happened.

#include "BrowserRoad.h"
#include "ConsoleRun.h"
#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "CorvaneServiceKernel/IRpcEmailProtection.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcWebProtection.h"
#include "CorvaneTestSupport/PrivateSessionBus.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestPanel.h"
#include "DemoClient.h"
#include "EngineWorkers.h"
#include "InstalledService.h"
#include "NobodysTray.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformProcesses/Processes.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "ServiceSetting.h"
#include "StringHelper/StringHelper.h"
#include "WatchedService.h"
#include "modules/CorvaneScannerHistory/src/DirectorImpl.h"
#include "modules/CorvaneScannerHistory/src/ParametersImpl.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem/operations.hpp>

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using namespace std::chrono_literals;

const fs::path BrowserTestFolder = CORVANE_BROWSER_TEST_FOLDER;
const fs::path ScreenshotFolder = CORVANE_BROWSER_SCREENSHOTS;
constexpr std::chrono::seconds TestLimit{CORVANE_ROAD_TIMEOUT};

std::string RealTime() {
    return Setting<Kernel::IRpcRealTimeProtection>("real-time", [](auto& client) { return client.Enabled(); });
}

// A quick scan of `folder` alone, run from the command line for this user (the desktop's), until its report is
// written; what went wrong otherwise. A quick scan, not a custom one: only quick and full scans count for the
// service's "scanned recently".
std::string QuickScan(const fs::path& install, const fs::path& folder) {
    try {
        auto scanner = Direct<Kernel::IRpcScanner>();
        scanner.ClearScanPaths(CorvaneCommon::ScanType::Quick);
        scanner.AddScanPaths(CorvaneCommon::ScanType::Quick, {StringHelper::ToWide(folder.string())});
    } catch (const RCF::Exception& failure) {
        return std::string("the quick scan's folder was not set: ") + failure.what();
    }
    const std::uint64_t before = CorvaneDemoClient::LastReportId();
    const auto scan = CorvaneCommandLineTests::RunConsoleProgram(install / "CorvaneCommandLine", {"--quick"});
    if (scan.exitCode != 0) return "the scan exited " + std::to_string(scan.exitCode) + ": " + scan.errors;
    if (!CorvaneDemoClient::WaitForReport(before, 90s)) return "no report of the scan";
    return "ok";
}

// What a road runs beside the desktop, kept until the desktop has ended.
using Beside = std::function<std::shared_ptr<void>(const WatchedService&, const ViewFolders&)>;

// One road on a service of its own: the service in the watched file system with web and e-mail protection able to
// start (their definitions in place, the POP3 proxy on a free port) after `prepare`, what `beside` starts, the
// desktop `start` makes on the view's folders, the road run to its end with the test's answers to its requests, then
// `after`; all in the child of the private mount.
void RunRoad(const std::string& road, const std::function<void(const fs::path& watched)>& prepare,
             const std::function<Platform::Processes::Child(const WatchedService&, const ViewFolders&)>& start,
             const std::function<std::string(const std::string& request)>& answer,
             const std::function<void()>& after = {}, const Beside& beside = {}) {
    if (::geteuid() != 0) GTEST_SKIP() << "the real-time protection module needs root";
    const auto deadline = std::chrono::steady_clock::now() + TestLimit - 20s;
    const std::string missing = MissingPrerequisite(BrowserTestFolder);
    ASSERT_TRUE(missing.empty()) << missing;
    InPrivateMount(
        [&](const fs::path& watched) {
            const RCF::RcfInitDeinit framework;
            const CorvaneTestSupport::ScopedEnvironment listen("CORVANE_POP3_PROXY_LISTEN", std::string("127.0.0.1:0"));
            WatchedService service(watched, "no file is this large", false);
            CopySkin(service.InstallFolder());
            WriteWebProtectionData(watched / "install");
            CorvaneTestSupport::WriteFile(
                watched / "install" / "Antispam Engine" / "2.4.4263.0" / "definitions" / "loc1" / "antispam.rules",
                "body 10 cheap watches\n");
            CorvaneDefinitionsUpdater::DefinitionsLocations::SaveDefsUpdaterDefsLocation(
                CorvaneDefinitionsUpdater::ComponentType::AntiSpam, CorvaneCommon::DefinitionsLocationType::loc1);
            if (prepare) prepare(watched);
            ASSERT_TRUE(service.Start());
            ASSERT_TRUE(MarkPinSetUpCompleted());

            const CorvaneTestSupport::TemporaryFolder outside;
            const ViewFolders folders(watched / "view");
            const std::shared_ptr<void> kept = beside ? beside(service, folders) : nullptr;
            StartedProcess desktop(start(service, folders));
            fs::path addressFile;
            ASSERT_TRUE(WaitForAddressFile(desktop, folders, addressFile));
            const fs::path screenshots = ScreenshotFolder / ("truth-" + road);
            fs::remove_all(screenshots);
            const std::optional<int> ran =
                RunScript(BrowserTestFolder, "truth-road.mjs", folders, addressFile,
                          {road, (outside.Path() / "requests").string(), screenshots.string()}, deadline,
                          ScriptRequests{outside.Path() / "requests", answer});
            ASSERT_TRUE(ran) << "the " << road << " road did not end in time (screenshots in " << screenshots << ")";
            EXPECT_EQ(*ran, 0) << "screenshots in " << screenshots;
            if (after) after();
            // The view's thread ends with the desktop's loop: the program ends on request, with success.
            EXPECT_EQ(desktop.Stop(), 0);
        },
        false, TestLimit - 5s);
}

// The tray on a session bus of the test's own, and what its icon's tooltip said from the icon's registration on the
// panel on, and when. For one test; its watcher thread, started here, is stopped and joined by the destructor, which
// then stops the tray.
class WatchedTray {
  public:
    WatchedTray(const fs::path& install, const ViewFolders& folders) : panel_(bus_.Address()) {
        tray_.emplace(ServiceProgramsTestSupport::StartProgram(
            install / "CorvaneTray", {},
            {"DBUS_SESSION_BUS_ADDRESS=" + bus_.Address(), "XDG_RUNTIME_DIR=" + folders.runtime.string()}));
        watcher_ = std::thread([this] { Watch(); });
    }
    ~WatchedTray() {
        stop_ = true;
        watcher_.join();
        tray_->Stop();
    }
    WatchedTray(const WatchedTray&) = delete;
    WatchedTray& operator=(const WatchedTray&) = delete;

    // "ok <milliseconds>|<tooltip>|<tooltip now>": the first tooltip that tells the protection state (neither the
    // bare name nor an unreachable service), how long after the icon's registration it came, and the tooltip now;
    // what went wrong otherwise. A tooltip that said the state could not be read is what went wrong.
    std::string Answer() {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!registered_) return "the tray's icon did not register";
        for (const auto& [after, title] : titles_)
            if (title.find("could not be read") != std::string::npos) return "the tray said \"" + title + "\"";
        for (const auto& [after, title] : titles_)
            if (title.find(" - ") != std::string::npos && title.find("cannot be reached") == std::string::npos)
                return "ok " + std::to_string(after) + "|" + title + "|" + titles_.back().second;
        return "the tray told no state: " + (titles_.empty() ? std::string("no tooltip") : titles_.back().second);
    }

  private:
    void Watch() {
        const std::string item = "org.kde.StatusNotifierItem-" + std::to_string(tray_->Pid()) + "-1";
        while (!stop_ && !panel_.WaitForRegistrations(1, 100ms)) {
        }
        if (stop_) return;
        const auto registered = std::chrono::steady_clock::now();
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            registered_ = true;
        }
        std::string last;
        while (!stop_) {
            std::string title;
            try {
                title = panel_.ItemToolTipTitle(item);
            } catch (const std::exception&) {
                // Not on the bus yet, or going.
            }
            if (title != last) {
                last = title;
                const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - registered);
                const std::lock_guard<std::mutex> lock(mutex_);
                titles_.emplace_back(after.count(), title);
            }
            std::this_thread::sleep_for(20ms);
        }
    }

    CorvaneTestSupport::PrivateSessionBus bus_;
    CorvaneTestSupport::TestPanel panel_;
    std::optional<StartedProcess> tray_;
    std::atomic<bool> stop_{false};
    // Guards registered_ and titles_, which the watcher writes and Answer reads.
    std::mutex mutex_;
    bool registered_ = false;
    std::vector<std::pair<std::int64_t, std::string>> titles_;
    std::thread watcher_;
};

// A report of root's quick scan that ended now, run to its end over one file, holding `count` detections the engine
// could not judge (too large to scan fully), each named by a path of some 2,000 bytes in a deep share: together
// longer than one reply may be. Written through the scan history before the service starts, the detections in one
// transaction (the history commits each field on its own).
void WriteReportOfFilesNotJudged(std::uint64_t count) {
    std::uint64_t report = 0;
    {
        const auto history =
            DllHelper::Create<CorvaneScannerHistory::Detail::DirectorImpl<CorvaneScannerHistory::IDirector>>(
                DllHelper::Create<CorvaneScannerHistory::Detail::ParametersImpl<CorvaneScannerHistory::IParameters>>());
        const auto written = history->Reports()->Add();
        const std::wstring now =
            StringHelper::ToWide(boost::posix_time::to_iso_string(boost::posix_time::second_clock::universal_time()));
        written->ScanMode(CorvaneCommon::ScanMode::Manual);
        written->ScanType(CorvaneCommon::ScanType::Quick);
        written->StartTime(now);
        written->EndTime(now);
        written->Owner(0);
        written->End(CorvaneScannerHistory::ScanEnd::Whole);
        written->FilesScanned(1);
        written->InfectedObjects();
        written->Locked(false);
        report = written->Id();
    }
    std::wstring folder = L"/srv/archive";
    while (folder.size() < 2000) folder += L"/a-long-folder-name-of-the-archive-share";
    sqlitepp::session session((CorvaneCommon::DataFolder() / "History" / "Scanner.db").string());
    sqlitepp::transaction transaction(session);
    for (std::uint64_t file = 0; file < count; ++file) {
        sqlitepp::statement statement(session);
        statement << "insert into infected_objects(report_id, object_type, object_path, object_status, threat_type, "
                     "threat_name, scan_action, not_judged_reason) values(:report, 0, :path, 0, 0, '', 1, 1)",
            sqlitepp::use(report), sqlitepp::use(folder + L"/file-" + std::to_wstring(file) + L".iso");
        statement.exec();
    }
    transaction.commit();
}

// The lines of the service's log that tell a call refused to a program (remote error 13), from the desktop's process.
std::vector<std::string> RefusalsOf(pid_t service, pid_t desktop) {
    std::vector<std::string> refused;
    for (const auto& entry : ServiceProgramsTestSupport::ReadProgramLog("CorvaneService", service))
        if (entry.message.find(L"Refused ") != std::wstring::npos &&
            entry.message.find(L" from process " + std::to_wstring(desktop)) != std::wstring::npos)
            refused.push_back(StringHelper::ToNarrow(entry.message));
    return refused;
}

// What a user who is no administrator is offered: the dashboard's four protections' "Turn off" disabled with who may;
// the real-time, web and firewall advanced settings offering only the ways that user may take, each refused one with
// its line, the scan page's automated scan offered to be turned on, and the definitions page's automatic update
// offered neither its way off nor a longer interval; every control on every page acted on once, none refused by the page or by the service; the tray of that user offering
// no switch way the service would refuse (real-time protection on: not to be turned off; gaming mode off: not to be
// turned on) nor "Stop service". Real-time protection stays on.
TEST(DesktopTruthBrowserTest, ADesktopAndATrayOfAUserWhoIsNoAdministratorOfferNothingTheServiceWouldRefuse) {
    // The copied install tree links its libraries to the built ones, so nobody must reach the build tree itself
    // (a clone in a folder only root may enter cannot run this road).
    if (!NobodyMayRun(fs::path(CORVANE_INSTALL_ROOT) / InstallFolderName / "CorvaneDesktop"))
        GTEST_SKIP() << "needs root and a user nobody who can run the built desktop";
    pid_t service = 0;
    pid_t desktop = 0;
    fs::path tray;
    RunRoad(
        "standing", {},
        [&](const WatchedService& started, const ViewFolders& folders) {
            EXPECT_TRUE(NobodyMayRun(started.InstallFolder() / "CorvaneDesktop"));
            service = started.Pid();
            tray = started.InstallFolder() / "CorvaneTray";
            // nobody's runtime folder and home; the browser's folders beside them stay root's.
            const fs::path home = folders.runtime.parent_path() / "nobody-home";
            fs::create_directories(home);
            GiveToNobody(folders.runtime);
            GiveToNobody(home);
            std::vector<std::string> environment = folders.ProgramEnvironment();
            environment.push_back("HOME=" + home.string());
            Platform::Processes::Child child = StartAsNobody(started.InstallFolder() / "CorvaneDesktop", environment);
            desktop = child.Pid();
            return child;
        },
        [&](const std::string& request) -> std::string {
            if (request == "real-time") return RealTime();
            if (request == "refusals") {
                const std::vector<std::string> refused = RefusalsOf(service, desktop);
                std::string lines;
                for (const std::string& line : refused) lines += (lines.empty() ? "" : "; ") + line;
                return refused.empty() ? "ok" : "the service refused the desktop " + lines;
            }
            if (request == "nobody-tray") {
                const auto label = [](const auto& items, const std::string& start) {
                    for (const auto& entry : items)
                        if (entry.visible && entry.label.rfind(start, 0) == 0)
                            return entry.label + (entry.enabled ? "|enabled" : "|disabled");
                    return std::string();
                };
                const std::string realTime =
                    "Real-time protection (only an administrator of this computer can turn it off)|disabled";
                const std::string gaming =
                    "Gaming mode (only an administrator of this computer can turn it on)|disabled";
                std::string failure;
                const auto items = NobodysTrayMenu(
                    tray,
                    [&](const auto& seen) {
                        return label(seen, "Real-time protection") == realTime &&
                               label(seen, "Gaming mode") == gaming &&
                               label(seen, "Stop service").find("|disabled") != std::string::npos;
                    },
                    failure);
                const std::string menu = MenuText(items);
                std::cout << "nobody's tray: " << menu << std::endl;
                return failure.empty() ? "ok " + menu : failure + ": " + menu;
            }
            return "unknown request " + request;
        },
        [] { EXPECT_EQ(RealTime(), "ok real-time=1"); });
}

TEST(DesktopTruthBrowserTest, TheHeadlineTurnsFromProtectedToTheWaitingThreatsAfterAScanAndBackAfterTheirClean) {
    fs::path samples;
    fs::path install;
    RunRoad(
        "headline",
        [&](const fs::path& watched) {
            // The samples lie outside the watched file system: only the scan the road asks for reads them.
            samples = watched.parent_path() / "samples";
            CorvaneDemoClient::WriteEicar(samples / "eicar.com");
            CorvaneTestSupport::WriteFile(samples / "clean.txt", "nothing to see\n");
            CorvaneTestSupport::WriteFile(watched.parent_path() / "clean" / "clean.txt", "nothing to see\n");
            install = watched / "install" / InstallFolderName;
        },
        [&](const WatchedService& service, const ViewFolders& folders) {
            // A recent quick scan that found nothing, before the desktop comes: nothing needs the user then.
            EXPECT_EQ(QuickScan(install, samples.parent_path() / "clean"), "ok");
            return ServiceProgramsTestSupport::StartProgram(service.InstallFolder() / "CorvaneDesktop", {},
                                                            folders.ProgramEnvironment());
        },
        [&](const std::string& request) -> std::string {
            if (request != "scan-samples") return "unknown request " + request;
            // A scan of the same user as the desktop's; its threats wait for that user, to be cleaned on the road.
            const std::string scanned = QuickScan(install, samples);
            if (scanned != "ok") return scanned;
            if (!fs::exists(samples / "eicar.com")) return "the test file went before its clean";
            return "ok";
        },
        [&] {
            // The road's clean, quarantine for all, took the test file away and left the clean file.
            EXPECT_FALSE(fs::exists(samples / "eicar.com"));
            EXPECT_TRUE(fs::exists(samples / "clean.txt"));
        });
}

TEST(DesktopTruthBrowserTest, APostponedNoticeTheFirstPinAndADefinitionsCheckAreToldAsTheyAre) {
    RunRoad(
        "pages", {},
        [](const WatchedService& service, const ViewFolders& folders) {
            return ServiceProgramsTestSupport::StartProgram(service.InstallFolder() / "CorvaneDesktop", {},
                                                            folders.ProgramEnvironment());
        },
        [](const std::string& request) { return "unknown request " + request; });
}

// The last quick scan's report holds 10,000 files not judged with long paths, more than one reply may carry: the
// dashboard and the tray read "protected" within 2 s, the report's details count the files and page to the last,
// and Stop during a scan is told within a second.
TEST(DesktopTruthBrowserTest, AReportOfTenThousandLongRowsLeavesTheDashboardTheTrayAndTheScanPagesTrueAndQuick) {
    fs::path install;
    fs::path bulk;
    std::string mark;
    std::weak_ptr<WatchedTray> tray;
    RunRoad(
        "large-report",
        [&](const fs::path& watched) {
            // The service's engine workers carry the test's mark, so the road can hold them during its scan: a fast
            // machine scans the 20,000 files within a second, before the page could count one or Stop be clicked.
            mark = watched.string();
            ::setenv(EngineWorkersMark, mark.c_str(), 1);
            ::setenv("CORVANE_ENGINE_WORKERS", "2", 1);
            // Outside the watched file system: only the scan the road asks for reads them.
            bulk = watched.parent_path() / "bulk";
            for (int file = 0; file < 20000; ++file)
                CorvaneTestSupport::WriteFile(bulk / ("clean-" + std::to_string(file) + ".txt"), "nothing to see\n");
            install = watched / "install" / InstallFolderName;
            // The last scan a quick one that ran to its end: nothing needs the user.
            WriteReportOfFilesNotJudged(10000);
        },
        [&](const WatchedService& service, const ViewFolders& folders) {
            return ServiceProgramsTestSupport::StartProgram(service.InstallFolder() / "CorvaneDesktop", {},
                                                            folders.ProgramEnvironment());
        },
        [&](const std::string& request) -> std::string {
            if (request == "scan-folder") return "ok " + bulk.string();
            if (request == "hold-engine-workers") {
                const std::size_t held = HoldEngineWorkers(mark, 2);
                return held < 2 ? std::to_string(held) + " of the 2 engine workers ran" : "ok " + std::to_string(held);
            }
            const std::shared_ptr<WatchedTray> watched = tray.lock();
            if (request == "tray" && watched) return watched->Answer();
            return "unknown request " + request;
        },
        // A worker still held goes on, so the service can end.
        [&] { ReleaseEngineWorkers(mark); },
        [&](const WatchedService&, const ViewFolders& folders) -> std::shared_ptr<void> {
            // Every protection started, so the first state the tray tells is the one that lasts.
            EXPECT_TRUE(ServiceProgramsTestSupport::WaitUntil(
                [] {
                    try {
                        return Direct<Kernel::IRpcEmailProtection>().Initialized() &&
                               Direct<Kernel::IRpcWebProtection>().Initialized();
                    } catch (const RCF::Exception&) {
                        return false;
                    }
                },
                60s));
            const auto started = std::make_shared<WatchedTray>(install, folders);
            tray = started;
            return started;
        });
}

}  // namespace
}  // namespace IntegrationTests
