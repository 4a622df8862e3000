// What a scan that did not cover everything it was asked to tells the person who asked, through the desktop's browser
// view (tests/browser/coverage-road.mjs): the real service from a copy of the install tree, the real CorvaneDesktop,
// headless chromium. A full scan stopped once it scanned part of its drive (a folder of the test's own, named by a
// mount table of its own); a custom scan stopped once it found the test file, whose results say it stopped; a custom
// scan of an excluded folder holding the test file, beside a folder it scans; a Pause and a Stop while the engine's
// workers are held in the middle of their objects; as `nobody`, the reset, the exclusions and the deletion of a
// report refused, and a clean of a file nobody may not remove; a file manager's scan of the excluded folder turned
// down; nobody's reading of root's report whose threats nobody is not shown; nobody's own threat quarantined and
// restored, which nobody's report counts as restored.

#include "BrowserRoad.h"
#include "ConsoleRun.h"
#include "CorvaneServiceKernel/IRpcIgnoreList.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestSamples.h"
#include "CorvaneTestSupport/Wait.h"
#include "DemoClient.h"
#include "EngineWorkers.h"
#include "InstalledService.h"
#include "PlatformProcesses/Processes.h"
#include "RCF/Exception.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "ServiceSetting.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
using namespace std::chrono_literals;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const fs::path BrowserTestFolder = CORVANE_BROWSER_TEST_FOLDER;
const fs::path ScreenshotFolder = CORVANE_BROWSER_SCREENSHOTS;
constexpr std::chrono::seconds TestLimit{CORVANE_ROAD_TIMEOUT};

struct Road {
    std::string part;
    // Extra arguments of the part, after the screenshot folder.
    std::vector<std::string> arguments;
    bool asNobody = false;
    std::function<std::string(const std::string& request)> answer;
};

// How many engine workers the service of the stopped and pause parts may run: few enough that each is made while its
// objects wait, so the test knows when it holds them all, and two so that holding one is not holding the only one.
std::size_t HeldEngineWorkers() { return std::min(2u, std::max(1u, std::thread::hardware_concurrency())); }

// One part of the road on a service of its own, whose fixed drive is `drive` (a folder of the test's), its engine
// workers marked (and as many as `engineWorkers` when given), the exclusions given added as the administrator the
// test is; the desktop as this user or as nobody.
void RunPart(const fs::path& temporary, const fs::path& drive, const std::vector<fs::path>& exclusions,
             const std::function<Road(const fs::path& install)>& make, std::size_t engineWorkers = 0) {
    const auto deadline = std::chrono::steady_clock::now() + TestLimit - 20s;
    const std::string missing = MissingPrerequisite(BrowserTestFolder);
    ASSERT_TRUE(missing.empty()) << missing;
    const fs::path installRoot = temporary / "install";
    CopyInstallTree(InstallRoot, installRoot);
    CopySkin(installRoot / InstallFolderName);
    CorvaneDemoClient::WriteDefinitions(installRoot / AntimalwareDefinitions / "loc1");
    CorvaneDemoClient::WriteDefinitionsLocation(0);
    const fs::path install = installRoot / InstallFolderName;

    // The one fixed drive a full scan walks, and a boot sector of its own.
    fs::create_directories(drive);
    const fs::path mounts = temporary / "mountinfo";
    std::ofstream(mounts.string()) << "36 25 8:1 / " << drive.string() << " rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
    CorvaneTestSupport::WriteFile(temporary / "boot-sector.img", std::string(512, '\0'));
    const CorvaneTestSupport::ScopedEnvironment mountTable("CORVANE_MOUNT_TABLE", mounts.string());
    const CorvaneTestSupport::ScopedEnvironment bootSector("CORVANE_BOOT_SECTOR_IMAGE",
                                                           (temporary / "boot-sector.img").string());
    const CorvaneTestSupport::ScopedEnvironment mark(EngineWorkersMark, temporary.string());
    std::optional<CorvaneTestSupport::ScopedEnvironment> workers;
    if (engineWorkers != 0) workers.emplace("CORVANE_ENGINE_WORKERS", std::to_string(engineWorkers));

    const RunningService service(install);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(MarkPinSetUpCompleted());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(40s));
    if (!exclusions.empty()) {
        std::vector<std::wstring> paths;
        for (const fs::path& path : exclusions) paths.push_back(StringHelper::ToWide(path.string()));
        ASSERT_NO_THROW(Direct<CorvaneServiceKernel::IRpcIgnoreList>().AddExcludePaths(paths));
    }

    Road road = make(install);
    const ViewFolders folders(temporary / "view");
    std::optional<StartedProcess> desktop;
    if (road.asNobody) {
        const fs::path home = folders.runtime.parent_path() / "nobody-home";
        fs::create_directories(home);
        GiveToNobody(folders.runtime);
        GiveToNobody(home);
        std::vector<std::string> environment = folders.ProgramEnvironment();
        environment.push_back("HOME=" + home.string());
        desktop.emplace(StartAsNobody(install / "CorvaneDesktop", environment));
    } else {
        desktop.emplace(
            ServiceProgramsTestSupport::StartProgram(install / "CorvaneDesktop", {}, folders.ProgramEnvironment()));
    }
    fs::path addressFile;
    ASSERT_TRUE(WaitForAddressFile(*desktop, folders, addressFile));
    const fs::path screenshots = ScreenshotFolder / "coverage-road" / road.part;
    fs::remove_all(screenshots);
    std::vector<std::string> arguments{road.part, (temporary / "requests").string(), screenshots.string()};
    arguments.insert(arguments.end(), road.arguments.begin(), road.arguments.end());
    const auto answer = [&](const std::string& request) -> std::string {
        if (request == "hold-engine-workers") {
            // The objects under scan become slow ones: their workers no longer run at all. A scan that finds every
            // worker busy waits for one, and the service makes one more while it may: so every worker it may run
            // comes, each held as it comes, until the scan has none left to go on with.
            const std::size_t held = HoldEngineWorkers(temporary.string(), engineWorkers);
            if (held < engineWorkers)
                return std::to_string(held) + " of the " + std::to_string(engineWorkers) +
                       " engine workers of this service ran";
            return "ok " + std::to_string(held);
        }
        if (road.answer) return road.answer(request);
        return "unknown request " + request;
    };
    const std::optional<int> ran = RunScript(BrowserTestFolder, "coverage-road.mjs", folders, addressFile, arguments,
                                             deadline, ScriptRequests{temporary / "requests", answer});
    // A worker still held goes on, so the service can end.
    ReleaseEngineWorkers(temporary.string());
    ASSERT_TRUE(ran) << "the " << road.part << " part did not end in time (screenshots in " << screenshots << ")";
    EXPECT_EQ(*ran, 0) << "screenshots in " << screenshots;
    EXPECT_EQ(desktop->Stop(), 0);
}

// Small clean files. 20,000 take a scan some seconds, time for a road to act while it runs (the stopped part is
// stopped at 2,000 of its drive's 20,000); 3,000 can go by in under a second, so the excluded part's road reads the
// scanning page from the page's own record.
void WriteBulk(const fs::path& folder, int files) {
    for (int file = 0; file < files; ++file)
        CorvaneTestSupport::WriteFile(folder / ("clean-" + std::to_string(file) + ".txt"), "nothing to see\n");
}

TEST(DesktopCoverageBrowserTest, AFullScanStoppedPartWaySaysScanStoppedWithItsCountAndNoGreenVerdict) {
    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path drive = fs::canonical(temporary.Path()) / "drive";
    WriteBulk(drive / "bulk", 20000);
    RunPart(
        temporary.Path(), drive, {},
        [](const fs::path&) {
            return Road{"stopped", {}, false, {}};
        },
        HeldEngineWorkers());
}

TEST(DesktopCoverageBrowserTest, TheResultsOfAScanStoppedAfterItFoundAThreatSayItStoppedAndWhatItCovered) {
    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path base = fs::canonical(temporary.Path());
    // The test file beside a folder of many clean ones: found early, with most of the folder still to go.
    const fs::path found = base / "found";
    CorvaneDemoClient::WriteEicar(found / "eicar.com");
    WriteBulk(found / "bulk", 20000);
    RunPart(
        temporary.Path(), base / "drive", {},
        [&](const fs::path&) {
            return Road{"stopped-threat", {found.string()}, false, {}};
        },
        HeldEngineWorkers());
    EXPECT_TRUE(fs::exists(found / "eicar.com")) << "a stopped scan's threat waits for the user";
}

TEST(DesktopCoverageBrowserTest,
     ACustomScanOfAnExcludedFolderHoldingTheTestFileTellsTheExclusionAtTheStartAndAtItsEnd) {
    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path base = fs::canonical(temporary.Path());
    const fs::path excluded = base / "excluded";
    CorvaneDemoClient::WriteEicar(excluded / "eicar.com");
    WriteBulk(base / "scanned", 3000);
    RunPart(temporary.Path(), base / "drive", {excluded}, [&](const fs::path&) {
        return Road{"excluded", {excluded.string(), (base / "scanned").string()}, false, {}};
    });
    EXPECT_TRUE(fs::exists(excluded / "eicar.com")) << "nothing touched the excluded folder";
}

// A folder named "photo" U+202E "gnp.exe" BEL "bell", excluded and one of root's custom scan paths: both pages read
// it escaped ("photo\u202Egnp.exe\x07bell"), as it is named; a folder excluded through the prompt with a detour is
// listed plainly; a folder that is not there and a file are asked about by their escaped names, the file as a file.
TEST(DesktopCoverageBrowserTest, AnExcludedFolderNamedWithAnOverrideAndAControlCharacterReadsAsTheScanPathsDo) {
    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path base = fs::canonical(temporary.Path());
    const fs::path named = base /
                           "photo\xe2\x80\xaegnp.exe\x07"
                           "bell";
    fs::create_directories(named);
    fs::create_directories(base / "plain");
    // A file, asked about as a file, never as a folder that is not there.
    std::ofstream((base / "plain" / "notes.txt").string()) << "notes";
    RunPart(temporary.Path(), base / "drive", {named}, [&](const fs::path&) {
        EXPECT_NO_THROW(Direct<CorvaneServiceKernel::IRpcScanner>().AddScanPaths(
            CorvaneCommon::ScanType::Custom, std::vector<std::wstring>{StringHelper::ToWide(named.string())}));
        return Road{"names", {base.string() + "/photo\\u202Egnp.exe\\x07bell", (base / "plain").string()}, false, {}};
    });
}

TEST(DesktopCoverageBrowserTest, APauseDuringASlowObjectSaysPausingAtOnceAndStopEndsTheScanWithinSeconds) {
    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path base = fs::canonical(temporary.Path());
    WriteBulk(base / "scanned", 20000);
    RunPart(
        temporary.Path(), base / "drive", {},
        [&](const fs::path&) {
            return Road{"pause", {(base / "scanned").string()}, false, {}};
        },
        HeldEngineWorkers());
}

TEST(DesktopCoverageBrowserTest,
     ADesktopOfNobodyShowsTheRefusalsOfResetExclusionsAndReportDeletionAndWhyItsCleanFailed) {
    if (!NobodyMayRun(fs::path(CORVANE_INSTALL_ROOT) / InstallFolderName / "CorvaneDesktop"))
        GTEST_SKIP() << "needs root and a user nobody who can run the built desktop";
    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path base = fs::canonical(temporary.Path());
    // nobody may read the test file, not remove it: its folder is root's.
    const fs::path samples = base / "samples";
    CorvaneDemoClient::WriteEicar(samples / "eicar.com");
    ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(samples.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((samples / "eicar.com").c_str(), 0644), 0);
    RunPart(temporary.Path(), base / "drive", {}, [&](const fs::path&) {
        return Road{"refusals", {samples.string()}, true, {}};
    });
    EXPECT_TRUE(fs::exists(samples / "eicar.com")) << "nobody's clean removed a file nobody may not remove";
}

TEST(DesktopCoverageBrowserTest, AFileManagersScanTheServiceTurnsDownShowsItsReasonInTheDesktop) {
    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path base = fs::canonical(temporary.Path());
    const fs::path excluded = base / "excluded";
    CorvaneDemoClient::WriteEicar(excluded / "eicar.com");
    RunPart(temporary.Path(), base / "drive", {excluded}, [&](const fs::path& install) {
        const ViewFolders folders(temporary.Path() / "view");
        return Road{"file-manager",
                    {excluded.string()},
                    false,
                    [install, excluded, folders](const std::string& request) -> std::string {
                        if (request != "context-menu-scan") return "unknown request " + request;
                        const CorvaneCommandLineTests::ConsoleRun run = CorvaneCommandLineTests::RunConsoleProgram(
                            install / "CorvaneShellExtension", {"--scan", excluded.string()},
                            folders.ProgramEnvironment());
                        if (run.exitCode != 4)
                            return "the handler exited " + std::to_string(run.exitCode) + ": " + run.errors;
                        return "ok " + run.errors;
                    }};
    });
}

// Root's custom scan of a folder of root's that no one else may enter found threats: a desktop of nobody counts them
// in the report list and the details, says they are not shown, and names nothing of root's.
TEST(DesktopCoverageBrowserTest, ADesktopOfNobodyCountsTheThreatsOfRootsReportAndSaysTheyAreNotShown) {
    if (!NobodyMayRun(fs::path(CORVANE_INSTALL_ROOT) / InstallFolderName / "CorvaneDesktop"))
        GTEST_SKIP() << "needs root and a user nobody who can run the built desktop";
    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path base = fs::canonical(temporary.Path());
    const std::string marker = "root-private-4c1e7a";
    const fs::path rootOnly = base / marker;
    for (const char* name : {"one.com", "two.com", "three.com"}) CorvaneDemoClient::WriteEicar(rootOnly / name);
    ASSERT_EQ(::chmod(rootOnly.c_str(), 0700), 0);
    RunPart(temporary.Path(), base / "drive", {}, [&](const fs::path& install) {
        const std::uint64_t before = CorvaneDemoClient::LastReportId();
        const CorvaneCommandLineTests::ConsoleRun scan =
            CorvaneCommandLineTests::RunConsoleProgram(install / "CorvaneCommandLine", {"--custom", rootOnly.string()});
        EXPECT_EQ(scan.exitCode, 0) << scan.errors;
        const auto report = CorvaneDemoClient::WaitForReport(before, std::chrono::seconds(60));
        EXPECT_TRUE(report && report->infectedObjects.size() == 3) << "root's scan did not find the three threats";
        const std::uint64_t id = report ? report->report.Id : 0;
        // Root quarantines its three threats while nobody's desktop shows the report.
        const auto answer = [id](const std::string& request) -> std::string {
            if (request != "quarantine-roots-threats") return "unknown request " + request;
            try {
                auto history = Direct<CorvaneServiceKernel::IRpcScannerHistory>();
                history.NonProcessedInfectedObjectsScanAction(id, CorvaneAntiMalwareEngine::ScanAction::QuarMove);
                Direct<CorvaneServiceKernel::IRpcScanner>().StartCleaner(id, static_cast<std::uint32_t>(::getpid()));
                if (!ServiceProgramsTestSupport::WaitUntil(
                        [&] { return history.QuarantinedInfectedObjectsCount(id) == 3; }, 60s))
                    return "root's clean did not quarantine the three threats";
                return "ok";
            } catch (const RCF::Exception& failure) {
                return std::string("root's clean failed: ") + failure.what();
            }
        };
        return Road{"others-report", {marker, "3"}, true, answer};
    });
}

// Nobody's scan of nobody's own folder finds nobody's test file, whose clean quarantines it; nobody restores it from
// the quarantine, and nobody's report then counts it restored, never ignored nor another user's.
TEST(DesktopCoverageBrowserTest, ADesktopOfNobodyCountsItsOwnThreatRestoredFromTheQuarantineAsRestored) {
    if (!NobodyMayRun(fs::path(CORVANE_INSTALL_ROOT) / InstallFolderName / "CorvaneDesktop"))
        GTEST_SKIP() << "needs root and a user nobody who can run the built desktop";
    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path base = fs::canonical(temporary.Path());
    const fs::path own = base / "nobodys-files";
    const fs::path file = own / "eicar.com";
    CorvaneDemoClient::WriteEicar(file);
    ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
    GiveToNobody(own);
    RunPart(temporary.Path(), base / "drive", {}, [&](const fs::path&) {
        const auto answer = [file](const std::string& request) -> std::string {
            if (request != "file-back") return "unknown request " + request;
            struct stat status {};
            if (::lstat(file.c_str(), &status) != 0) return "the restored file is not at its path";
            const struct passwd* nobody = ::getpwnam("nobody");
            if (nobody && status.st_uid != nobody->pw_uid) return "the restored file is not nobody's";
            return "ok";
        };
        return Road{"restored", {own.string()}, true, answer};
    });
}

// A folder holding the test file and a copy of a program larger than the engine scans in full (an ELF program of
// 33 MiB, made here: a program of the machine would differ in size from one machine to the next).
fs::path WriteLargeProgramFolder(const fs::path& base, const std::string& program) {
    const fs::path folder = base / "programs";
    CorvaneDemoClient::WriteEicar(folder / "eicar.com");
    const std::uint64_t size = 33u << 20;
    CorvaneTestSupport::WriteFile(folder / program, CorvaneTestSupport::ProgramHeader(size));
    fs::resize_file(folder / program, size);
    ::chmod((folder / program).c_str(), 0755);
    return folder;
}

TEST(DesktopCoverageBrowserTest, ADeepCustomScanListsAProgramLargerThanTheEngineScansAsNotJudgedNeverAsAThreat) {
    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path base = fs::canonical(temporary.Path());
    const std::string program = "large-program";
    const fs::path folder = WriteLargeProgramFolder(base, program);
    RunPart(temporary.Path(), base / "drive", {}, [&](const fs::path&) {
        return Road{"large-program", {folder.string(), program}, false, {}};
    });
    EXPECT_EQ(fs::file_size(folder / program), 33u << 20) << "the program not judged was touched";
}

TEST(DesktopCoverageBrowserTest, AFileManagersScanListsAProgramLargerThanTheEngineScansAsNotJudgedNeverAsAThreat) {
    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path base = fs::canonical(temporary.Path());
    const std::string program = "large-program";
    const fs::path folder = WriteLargeProgramFolder(base, program);
    RunPart(temporary.Path(), base / "drive", {}, [&](const fs::path& install) {
        const ViewFolders folders(temporary.Path() / "view");
        return Road{"large-program-file-manager",
                    {folder.string(), program},
                    false,
                    [install, folder, folders](const std::string& request) -> std::string {
                        if (request != "context-menu-scan") return "unknown request " + request;
                        const CorvaneCommandLineTests::ConsoleRun run = CorvaneCommandLineTests::RunConsoleProgram(
                            install / "CorvaneShellExtension", {"--scan", folder.string()},
                            folders.ProgramEnvironment());
                        if (run.exitCode != 0)
                            return "the handler exited " + std::to_string(run.exitCode) + ": " + run.errors;
                        return "ok";
                    }};
    });
    EXPECT_EQ(fs::file_size(folder / program), 33u << 20) << "the program not judged was touched";
}

// The quick scan from the home page, on a service whose start-up entries are a root of the test's own
// (CORVANE_STARTUP_ROOT): an autostart entry runs a program that carries the test signature, another a FIFO, which
// is told of and never opened.
TEST(DesktopCoverageBrowserTest, TheQuickScanFromHomeCountsItsFilesAndFindsAPlantedStartUpEntrysProgram) {
    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path base = fs::canonical(temporary.Path());
    const fs::path planted = base / "programs" / "updater";
    CorvaneDemoClient::WriteEicar(planted);
    ::chmod(planted.c_str(), 0755);
    const fs::path fifo = base / "programs" / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CorvaneTestSupport::WriteFile(
        base / "startup" / "etc" / "xdg" / "autostart" / "updater.desktop",
        "[Desktop Entry]\nType=Application\nName=Updater\nExec=" + planted.string() + " --silent\n");
    CorvaneTestSupport::WriteFile(base / "startup" / "etc" / "xdg" / "autostart" / "pipe.desktop",
                                  "[Desktop Entry]\nType=Application\nName=Pipe\nExec=" + fifo.string() + "\n");
    const CorvaneTestSupport::ScopedEnvironment startup("CORVANE_STARTUP_ROOT", (base / "startup").string());
    RunPart(temporary.Path(), base / "drive", {}, [&](const fs::path&) {
        return Road{"quick-scan", {planted.string(), fifo.string()}, false, {}};
    });
    EXPECT_FALSE(fs::exists(planted)) << "the planted program was not quarantined";
}

}  // namespace
}  // namespace IntegrationTests
