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
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "PlatformProcesses/Processes.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "ServiceSetting.h"
#include "StringHelper/StringHelper.h"
#include "WatchedService.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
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

// One road on a service of its own: the service in the watched file system with web and e-mail protection able to
// start (their definitions in place, the POP3 proxy on a free port) after `prepare`, the desktop `start` makes on
// the view's folders, the road run to its end with the test's answers to its requests, then `after`; all in the
// child of the private mount.
void RunRoad(const std::string& road, const std::function<void(const fs::path& watched)>& prepare,
             const std::function<Platform::Processes::Child(const WatchedService&, const ViewFolders&)>& start,
             const std::function<std::string(const std::string& request)>& answer,
             const std::function<void()>& after = {}) {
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

TEST(DesktopTruthBrowserTest, ADesktopOfAUserWhoIsNoAdministratorShowsTheRefusedRealTimeSwitchAndProtectionStaysOn) {
    // The copied install tree links its libraries to the built ones, so nobody must reach the build tree itself
    // (a clone in a folder only root may enter cannot run this road).
    if (!NobodyMayRun(fs::path(CORVANE_INSTALL_ROOT) / InstallFolderName / "CorvaneDesktop"))
        GTEST_SKIP() << "needs root and a user nobody who can run the built desktop";
    RunRoad(
        "refusal", {},
        [](const WatchedService& service, const ViewFolders& folders) {
            EXPECT_TRUE(NobodyMayRun(service.InstallFolder() / "CorvaneDesktop"));
            // nobody's runtime folder and home; the browser's folders beside them stay root's.
            const fs::path home = folders.runtime.parent_path() / "nobody-home";
            fs::create_directories(home);
            GiveToNobody(folders.runtime);
            GiveToNobody(home);
            std::vector<std::string> environment = folders.ProgramEnvironment();
            environment.push_back("HOME=" + home.string());
            return StartAsNobody(service.InstallFolder() / "CorvaneDesktop", environment);
        },
        [](const std::string& request) -> std::string {
            if (request == "real-time") return RealTime();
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

}  // namespace
}  // namespace IntegrationTests
