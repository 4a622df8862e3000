// What the scan pages tell of a schedule and of a partly failed clean, as a person meets them through the desktop's
// browser view: the real service from a copy of the install tree, the real CorvaneDesktop with the view on a free
// loopback port, and headless chromium driven by tests/browser/desk-road.mjs, one service for each part. A schedule
// with no day or no start time is never stored; after a clean whose disinfection failed, the summary lists only the
// detection still there; the tray's PIN request shows the PIN prompt alone; a PIN lock-out says how long it lasts;
// a custom scan with Archives off says the archive it did not open; "Next scan" moves on after the scheduled scan;
// a user who is no administrator and knows the PIN is told that the PIN and the address are an administrator's;
// such a user's scan while root's holds the scanner is told it waits its turn, and then runs by itself.

#include "BrowserRoad.h"
#include "ConsoleRun.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneServiceKernel/IRpcScannerScheduler.h"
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
#include "NobodysTray.h"
#include "PacedEngine.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "ServiceSetting.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem/operations.hpp>

#include <unistd.h>
#include <ctime>

#include <fstream>
#include <iostream>
#include <iterator>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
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

// What the service's scheduler holds, as the road asks for it: "ok <days>" with one digit per week day from Sunday,
// or "ok <start time>"; what went wrong otherwise.
std::string Schedule(const std::string& request) {
    try {
        auto scheduler = Direct<Kernel::IRpcScannerScheduler>();
        if (request == "week-days") {
            std::vector<std::int32_t> days;
            scheduler.QueryWeekDays(days);
            std::string digits;
            for (const std::int32_t day : days) digits += std::to_string(day);
            return "ok " + digits;
        }
        if (request == "scan-time") return "ok " + std::string(scheduler.ScanTime());
    } catch (const RCF::Exception& failure) {
        return std::string("the scheduler did not answer: ") + failure.what();
    }
    return "unknown request " + request;
}

void RunPartHere(const std::string& part, const std::function<std::vector<std::string>(const fs::path&)>& prepare,
                 const std::function<std::string(const std::string&)>& answer,
                 const std::vector<std::string>& desktopArguments, const std::function<void()>& started, bool asNobody);

// One part of the road on a service of its own, after `prepare` wrote what the part needs into the temporary
// folder and `started` set up the running service; the part's answers to the road's requests come from `answer`.
// With `asNobody` the desktop is a program of `nobody`, a user who is no administrator. With `dataDisk` the
// service's data folder lies on that small file system, in a mount namespace of the part's own (its root is the
// file system's folder; the part's answers run there too).
void RunPart(const std::string& part, const std::function<std::vector<std::string>(const fs::path&)>& prepare,
             const std::function<std::string(const std::string&)>& answer,
             const std::vector<std::string>& desktopArguments = {}, const std::function<void()>& started = {},
             bool asNobody = false, const CorvaneTestSupport::SmallFileSystem* dataDisk = nullptr) {
    if (!dataDisk) return RunPartHere(part, prepare, answer, desktopArguments, started, asNobody);
    dataDisk->Run([&](const fs::path& root) {
        const CorvaneTestSupport::ScopedEnvironment appdata("CORVANE_COMMON_APPDATA", (root / "appdata").string());
        RunPartHere(part, prepare, answer, desktopArguments, started, asNobody);
    });
}

void RunPartHere(const std::string& part, const std::function<std::vector<std::string>(const fs::path&)>& prepare,
                 const std::function<std::string(const std::string&)>& answer,
                 const std::vector<std::string>& desktopArguments, const std::function<void()>& started,
                 bool asNobody) {
    const auto deadline = std::chrono::steady_clock::now() + TestLimit - 20s;
    const std::string missing = MissingPrerequisite(BrowserTestFolder);
    ASSERT_TRUE(missing.empty()) << missing;
    const RCF::RcfInitDeinit framework;

    const CorvaneTestSupport::TemporaryFolder temporary;
    const fs::path installRoot = temporary.Path() / "install";
    CopyInstallTree(InstallRoot, installRoot);
    CopySkin(installRoot / InstallFolderName);
    CorvaneDemoClient::WriteDefinitions(installRoot / AntimalwareDefinitions / "loc1");
    CorvaneDemoClient::WriteDefinitionsLocation(0);
    const std::vector<std::string> extra =
        prepare ? prepare(fs::canonical(temporary.Path())) : std::vector<std::string>();
    const ViewFolders folders(temporary.Path());

    const RunningService service(installRoot / InstallFolderName);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(MarkPinSetUpCompleted());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(40s));
    if (started) {
        ASSERT_NO_FATAL_FAILURE(started());
    }
    const fs::path desktopProgram = installRoot / InstallFolderName / "CorvaneDesktop";
    const auto startDesktop = [&] {
        return asNobody ? StartViewAsNobody(desktopProgram, folders)
                        : ServiceProgramsTestSupport::StartProgram(desktopProgram, desktopArguments,
                                                                   folders.ProgramEnvironment());
    };
    StartedProcess desktop(startDesktop());
    fs::path addressFile;
    ASSERT_TRUE(WaitForAddressFile(desktop, folders, addressFile));

    const fs::path requests = temporary.Path() / "requests";
    fs::create_directories(requests);
    const fs::path screenshots = ScreenshotFolder / "desk-road" / part;
    fs::remove_all(screenshots);
    std::vector<std::string> arguments = {part, requests.string(), screenshots.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const std::optional<int> road = RunScript(BrowserTestFolder, "desk-road.mjs", folders, addressFile, arguments,
                                              deadline, ScriptRequests{requests, answer});
    ASSERT_TRUE(road) << "the " << part << " part did not end in time (screenshots in " << screenshots << ")";
    EXPECT_EQ(*road, 0) << "screenshots in " << screenshots;
    EXPECT_EQ(desktop.Stop(), 0);
}

TEST(DesktopDeskBrowserTest, TheTraysPinRequestShowsThePinPromptAloneNotTheMainWindow) {
    RunPart("pin", {}, [](const std::string& request) { return "unknown request " + request; }, {"--pin-code-request"});
}

TEST(DesktopDeskBrowserTest, APinLockOutSaysHowLongItLastsAlsoForTheRightPin) {
    const std::string pin = "4821";
    RunPart(
        "lock-out", [&pin](const fs::path&) { return std::vector<std::string>{pin}; },
        [](const std::string& request) { return "unknown request " + request; }, {},
        [&pin] {
            // As an administrator would set it up: the lock on while no PIN is stored, then the PIN, which opens no
            // session of anyone's.
            auto lock = Direct<Kernel::IRpcPinCode>();
            ASSERT_NO_THROW(lock.EnableWithoutPinRequest(true));
            ASSERT_NO_THROW(lock.SetPinWithoutPinRequest(StringHelper::ToWide(pin)));
            ASSERT_TRUE(lock.PinCodeExists());
        });
}

// The PIN stays the administrator's: a user who is no administrator and knows the PIN opens Change PIN and Change
// e-mail with it and is told, in the page's words, that the PIN and the address are an administrator's; the
// administrator's PIN and address are then as they were.
TEST(DesktopDeskBrowserTest, AUserWhoKnowsThePinIsToldThatThePinAndTheAddressAreAnAdministrators) {
    // The copied install tree links its libraries to the built ones, so nobody must reach the build tree itself.
    if (!NobodyMayRun(fs::path(InstallRoot) / InstallFolderName / "CorvaneDesktop"))
        GTEST_SKIP() << "needs root and a user nobody who can run the built desktop";
    const std::string pin = "4821";
    const std::wstring address = L"owner@example.test";
    RunPart(
        "pin-refusal", [&pin](const fs::path&) { return std::vector<std::string>{pin}; },
        [&pin, &address](const std::string& request) -> std::string {
            if (request != "pin-kept") return "unknown request " + request;
            try {
                auto lock = Direct<Kernel::IRpcPinCode>();
                if (lock.RetrievalEmail() != address)
                    return "the address is " + StringHelper::ToNarrow(lock.RetrievalEmail());
                lock.ResetEnteredPin();
                lock.EnterPinCode(L"5678");
                if (lock.PinCodeConfirmed()) return "the PIN nobody typed is the PIN";
                lock.EnterPinCode(StringHelper::ToWide(pin));
                if (!lock.PinCodeConfirmed()) return "the administrator's PIN is refused";
            } catch (const RCF::Exception& failure) {
                return std::string("the PIN lock did not answer: ") + failure.what();
            }
            return "ok";
        },
        {},
        [&pin, &address] {
            // As an administrator sets it up: the PIN, the address and the lock on.
            auto lock = Direct<Kernel::IRpcPinCode>();
            ASSERT_NO_THROW(lock.SetPinWithoutPinRequest(StringHelper::ToWide(pin)));
            ASSERT_NO_THROW(lock.ForcePinCode(StringHelper::ToWide(pin)));
            ASSERT_NO_THROW(lock.RetrievalEmailWithoutPinRequest(address));
            ASSERT_NO_THROW(lock.EnableWithoutPinRequest(true));
            ASSERT_NO_THROW(lock.ResetEnteredPin());
        },
        true);
}

TEST(DesktopDeskBrowserTest, AScheduleWithNoDayOrNoStartTimeIsNeverStoredAndOnComesWithTheNextScan) {
    RunPart("schedule", {}, &Schedule);
}

TEST(DesktopDeskBrowserTest, AfterACleanWhoseDisinfectionFailedTheSummaryListsOnlyTheDetectionStillThere) {
    fs::path samples;
    RunPart(
        "clean",
        [&samples](const fs::path& temporary) {
            samples = temporary / "two";
            CorvaneDemoClient::WriteEicar(samples / "eicar-1.com");
            CorvaneDemoClient::WriteEicar(samples / "eicar-2.com");
            return std::vector<std::string>{samples.string()};
        },
        [&samples](const std::string& request) -> std::string {
            // The road names the file of the row left: that one stays (its disinfection failed), the other went
            // into the quarantine.
            const std::string prefix = "kept-";
            if (request.compare(0, prefix.size(), prefix) != 0) return "unknown request " + request;
            const std::string kept = request.substr(prefix.size());
            std::string wrong;
            for (const char* file : {"eicar-1.com", "eicar-2.com"})
                if (fs::exists(samples / file) != (kept == file)) wrong += std::string(" ") + file;
            return wrong.empty() ? "ok" : "these files are not as the clean left them:" + wrong;
        });
}

// A custom scan of a folder holding the zipped test file, with the custom options as they come (Archives off).
TEST(DesktopDeskBrowserTest, ACustomScanOfAZippedTestFileWithArchivesOffSaysTheArchiveWasNotOpened) {
    RunPart(
        "archive",
        [](const fs::path& temporary) {
            const fs::path folder = temporary / "zipped";
            CorvaneDemoClient::WriteEicar(temporary / "eicar.com");
            std::ifstream in((temporary / "eicar.com").string(), std::ios::binary);
            const std::string eicar((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            fs::remove(temporary / "eicar.com");
            fs::create_directories(folder);
            std::ofstream((folder / "eicar.zip").string(), std::ios::binary)
                << CorvaneTestSupport::ZipArchive({{"eicar.com", eicar}});
            std::ofstream((folder / "notes.txt").string()) << "plain notes\n";
            return std::vector<std::string>{folder.string()};
        },
        [](const std::string& request) { return "unknown request " + request; });
}

// The road asks for a scheduled scan a few seconds on, once it looks at the scan page: a daily custom scan of a small
// folder of root's list. The answer gives the moment's "hh:mm" and the day of the month of that moment and of the
// next day's, in local time as the scheduler and the page keep it.
TEST(DesktopDeskBrowserTest, NextScanMovesOnOnceTheScheduledScanHasRun) {
    fs::path folder;
    RunPart(
        "next-scan",
        [&folder](const fs::path& temporary) {
            folder = temporary / "scheduled";
            fs::create_directories(folder);
            std::ofstream((folder / "notes.txt").string()) << "plain notes\n";
            return std::vector<std::string>{};
        },
        [&folder](const std::string& request) -> std::string {
            if (request != "schedule-soon") return "unknown request " + request;
            try {
                auto scanner = Direct<Kernel::IRpcScanner>();
                scanner.ClearScanPaths(CorvaneCommon::ScanType::Custom);
                scanner.AddScanPaths(CorvaneCommon::ScanType::Custom, {StringHelper::ToWide(folder.string())});
                const boost::posix_time::ptime moment =
                    boost::posix_time::second_clock::local_time() + boost::posix_time::seconds(20);
                auto scheduler = Direct<Kernel::IRpcScannerScheduler>();
                scheduler.Period(CorvaneScannerScheduler::Period::Daily);
                scheduler.ScanType(CorvaneCommon::ScanType::Custom);
                scheduler.ScanTime(boost::posix_time::to_iso_string(moment));
                scheduler.Enable(true);
                char time[8];
                std::snprintf(time, sizeof(time), "%02d:%02d", static_cast<int>(moment.time_of_day().hours()),
                              static_cast<int>(moment.time_of_day().minutes()));
                const boost::posix_time::ptime next = moment + boost::gregorian::days(1);
                return "ok " + std::string(time) + " " + std::to_string(moment.date().day()) + " " +
                       std::to_string(next.date().day());
            } catch (const RCF::Exception& failure) {
                return std::string("the service did not take the schedule: ") + failure.what();
            }
        });
}

// Copies of the test file in a folder of their own, for a custom scan of them.
fs::path TestFiles(const fs::path& folder, int copies) {
    for (int i = 0; i < copies; ++i) CorvaneDemoClient::WriteEicar(folder / ("eicar-" + std::to_string(i) + ".com"));
    return folder;
}

// What the data disk's test asks: "fill" the file system with a file of zeros, with the room the service's stores
// hold in their own files too (a disk with no room at all), "free" it again.
std::string DataDiskRequest(const fs::path& root, const std::string& request) {
    const fs::path filler = root / "filler";
    try {
        if (request == "fill") {
            if (!fs::exists(filler)) CorvaneTestSupport::SmallFileSystem::FillWholly(filler, root);
            return "ok";
        }
        if (request == "free") {
            fs::remove(filler);
            return "ok";
        }
    } catch (const std::exception& failure) {
        return std::string("the data disk could not be changed: ") + failure.what();
    }
    return "unknown request " + request;
}

// A report no clean has acted on counts its threats as waiting, none failed; once a Disinfect the engine cannot do
// ran over them, they failed.
TEST(DesktopDeskBrowserTest, ThreatsNoCleanActedOnWaitAndADisinfectThatFailedCountsThemFailed) {
    RunPart(
        "waiting",
        [](const fs::path& temporary) {
            return std::vector<std::string>{TestFiles(temporary / "twenty-five", 25).string()};
        },
        [](const std::string& request) { return "unknown request " + request; });
}

// A data folder on a memory file system of the test's own (root: the mount namespace), full before a custom scan
// starts: the start is told with the disk-full reason, and the scan page never reads "Scan complete".
TEST(DesktopDeskBrowserTest, ACustomScanOnAFullDataFolderIsToldWithTheReasonNeverAsComplete) {
    const fs::path diskFolder = fs::temp_directory_path() / ("data-disk-" + std::to_string(::getpid()));
    fs::create_directories(diskFolder);
    const CorvaneTestSupport::SmallFileSystem disk(diskFolder, 64 * 1024 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    RunPart(
        "full-start",
        [](const fs::path& temporary) { return std::vector<std::string>{TestFiles(temporary / "one", 1).string()}; },
        [&diskFolder](const std::string& request) { return DataDiskRequest(diskFolder, request); }, {}, {}, false,
        &disk);
}

// A scan whose writes fail on its way (the data folder filled while it runs) is told with its reason on the scan
// page, in the report list and in the details, each counting the same files scanned and threats, every threat
// waiting and none failed or acted on, each listed with its path; the command line's custom scan that fails so exits
// non-zero with it. "On its way" on any machine: the scan engine of the copied install tree is the stand-in that
// takes a set time more a file (PacedScanEngine.cpp), so that a scan of the 3,000 alone lasts at least 20 s over
// the scanning threads (one a processor), and the road asks for the fill once the scanning page counts a threat.
TEST(DesktopDeskBrowserTest, AScanThatFailsOnItsWayIsToldWithItsReasonEverywhereAndByTheCommandLine) {
    const fs::path diskFolder = fs::temp_directory_path() / ("data-disk-" + std::to_string(::getpid()));
    fs::create_directories(diskFolder);
    const CorvaneTestSupport::SmallFileSystem disk(diskFolder, 64 * 1024 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    const CorvaneTestSupport::TemporaryFolder paceFolder;
    const PacedEngine engine(InstallRoot, paceFolder.Path() / "pace");
    engine.Set(20000l * std::max(1u, std::thread::hardware_concurrency()) / 3000 + 1);
    fs::path samples;
    fs::path console;
    fs::path program;
    RunPart(
        "full-on-the-way",
        [&](const fs::path& temporary) {
            PacedEngine::Into(temporary / "install");
            samples = TestFiles(temporary / "many", 3000);
            console = TestFiles(temporary / "console", 3000);
            program = temporary / "install" / InstallFolderName / "CorvaneCommandLine";
            return std::vector<std::string>{samples.string()};
        },
        [&](const std::string& request) -> std::string {
            if (request != "console-scan") return DataDiskRequest(diskFolder, request);
            try {
                // The desktop's failed scan leaves threats waiting, which would hold the next start.
                Direct<Kernel::IRpcScannerHistory>().DeleteAllReports();
            } catch (const RCF::Exception& failure) {
                return std::string("the reports were not deleted: ") + failure.what();
            }
            // Filled once the console's scan runs, from a thread of this namespace.
            std::thread filler([&] {
                CorvaneTestSupport::PollUntil(
                    [] {
                        try {
                            return Direct<Kernel::IRpcScanner>().CurrentState() == CorvaneScanner::State::Scanning;
                        } catch (const RCF::Exception&) {
                            return false;
                        }
                    },
                    60s);
                DataDiskRequest(diskFolder, "fill");
            });
            const auto scan = CorvaneCommandLineTests::RunConsoleProgram(program, {"--custom", console.string()});
            filler.join();
            DataDiskRequest(diskFolder, "free");
            const std::string wanted = "The scan failed: ";
            if (scan.exitCode == 0 || scan.output.find(wanted) == std::string::npos ||
                scan.output.find("the service's data disk is full") == std::string::npos)
                return "the command line exited " + std::to_string(scan.exitCode) + " with: " + scan.output;
            std::cout << "the command line exited " << scan.exitCode << ": " << scan.output << std::endl;
            return "ok";
        },
        {}, {}, false, &disk);
}

// A clean of 12,000 threats counts what it has done and what is left, and each estimate the page shows (10, 20 and
// 30 s in) is never less than the objects left at the pace of the last seconds, and the first within a factor of 2 of
// the time the clean then still took. The clean lasts on any machine: once the road asks ("pace"), the scan engine of
// the copied install tree, a stand-in that hands every call on to the real engine (PacedScanEngine.cpp), takes 2 ms
// more for the first object it cleans and 4 ms more for the last, so a fast machine's clean lasts more than 36 s and
// slows as the real one does. The data folder is on a memory file system of the test's own (root: a mount
// namespace), so the quarantine's and the history's writes of a loaded machine's disk do not make the clean last ten
// minutes.
TEST(DesktopDeskBrowserTest, ACleanOfTwelveThousandThreatsCountsDoneAndLeftAndEstimatesFromItsPace) {
    const CorvaneTestSupport::TemporaryFolder paceFolder;
    const PacedEngine engine(InstallRoot, paceFolder.Path() / "pace");
    const fs::path diskFolder = fs::temp_directory_path() / ("data-disk-" + std::to_string(::getpid()));
    fs::create_directories(diskFolder);
    const CorvaneTestSupport::SmallFileSystem disk(diskFolder, 1024ull * 1024 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    RunPart(
        "clean-count",
        [](const fs::path& temporary) {
            PacedEngine::Into(temporary / "install");
            return std::vector<std::string>{TestFiles(temporary / "twelve-thousand", 12000).string()};
        },
        [&engine](const std::string& request) {
            if (request != "pace") return "unknown request " + request;
            engine.Set(2, 4, 12000);
            return std::string("ok");
        },
        {}, {}, false, &disk);
}

// The menu of a tray of nobody's, as the panel reads it: "ok <label>|disabled" of its stop-service item, or what went
// wrong.
std::string NobodysTrayStopService(const fs::path& tray) {
    const auto stopService = [](const std::vector<CorvaneTestSupport::PanelMenuItem>& items) {
        for (const auto& entry : items)
            if (entry.label.rfind("Stop service", 0) == 0 && entry.visible) return &entry;
        return static_cast<const CorvaneTestSupport::PanelMenuItem*>(nullptr);
    };
    std::string failure;
    const auto items = NobodysTrayMenu(
        tray,
        [&](const auto& seen) {
            const auto* item = stopService(seen);
            return item && !item->enabled;
        },
        failure);
    const auto* item = stopService(items);
    if (failure.empty() && item) return "ok " + item->label + "|disabled";
    return failure.empty() ? "the tray's menu offers no stop-service item" : failure + ": " + MenuText(items);
}

// A desktop of a user who is no administrator offers none of what only an administrator may do on the settings
// page, and says who may; the tray of that user offers no enabled "Stop service".
TEST(DesktopDeskBrowserTest, AUserWhoIsNoAdministratorIsOfferedNothingOnlyAnAdministratorMayDo) {
    if (!NobodyMayRun(fs::path(InstallRoot) / InstallFolderName / "CorvaneDesktop"))
        GTEST_SKIP() << "needs root and a user nobody who can run the built desktop";
    fs::path tray;
    RunPart(
        "standing",
        [&tray](const fs::path& temporary) {
            tray = temporary / "install" / InstallFolderName / "CorvaneTray";
            return std::vector<std::string>{};
        },
        [&tray](const std::string& request) {
            if (request != "nobody-tray") return "unknown request " + request;
            const std::string told = NobodysTrayStopService(tray);
            std::cout << "nobody's tray: " << told << std::endl;
            return told;
        },
        {},
        [] {
            // A PIN, an address and the lock on, as an administrator sets them up: Change PIN and Change e-mail are
            // then what the page would offer.
            auto lock = Direct<Kernel::IRpcPinCode>();
            ASSERT_NO_THROW(lock.SetPinWithoutPinRequest(L"4821"));
            ASSERT_NO_THROW(lock.ForcePinCode(L"4821"));
            ASSERT_NO_THROW(lock.RetrievalEmailWithoutPinRequest(L"owner@example.test"));
            ASSERT_NO_THROW(lock.EnableWithoutPinRequest(true));
            ASSERT_NO_THROW(lock.ResetEnteredPin());
        },
        true);
}

// An administrator's desktop follows every user's scan: after nobody's custom scan, which found nothing, root's
// complete page says whose scan it was, and home's Review threats shows root's own three threats still waiting, not
// nobody's scan the scan pages followed last.
TEST(DesktopDeskBrowserTest, ReviewThreatsAfterAnotherUsersScanShowsTheUsersOwnWaitingThreats) {
    fs::path console;
    fs::path nobodys;
    RunPart(
        "review-threats",
        [&](const fs::path& temporary) {
            console = temporary / "install" / InstallFolderName / "CorvaneCommandLine";
            nobodys = temporary / "nobodys";
            CorvaneTestSupport::WriteFile(nobodys / "notes.txt", "nothing to see\n");
            GiveToNobody(nobodys);
            return std::vector<std::string>{TestFiles(temporary / "three", 3).string()};
        },
        [&](const std::string& request) -> std::string {
            if (request != "nobodys-scan") return "unknown request " + request;
            if (!NobodyMayRun(console)) return "user nobody cannot run " + console.string();
            std::string output;
            const int exitCode = RunProgramAsNobody({console.string(), "--custom", nobodys.string()}, &output);
            std::cout << "nobody's command line exited " << exitCode << ": " << output << std::endl;
            return exitCode == 0 ? "ok" : "nobody's custom scan exited " + std::to_string(exitCode) + ": " + output;
        });
}

// The reports the service lists, or nothing when it does not answer.
std::vector<Kernel::ScannerHistoryReport> ListedReports() {
    std::vector<Kernel::ScannerHistoryReport> listed;
    try {
        Direct<Kernel::IRpcScannerHistory>().QueryReports(0, 10000, listed);
    } catch (const RCF::Exception&) {
        listed.clear();
    }
    return listed;
}

// A start of a user who is no administrator while an administrator's scan holds the scanner waits its turn: nobody's
// desktop tells it so (not as a scan not started) and, once root's scan has ended, follows nobody's own quick scan,
// which started by itself. Root's custom scan of many clean files is held by its one engine worker, stopped (SIGSTOP)
// by the test, so it holds the scanner as long as the road needs and no longer.
TEST(DesktopDeskBrowserTest, AUsersScanWhileAnothersRunsIsToldItWaitsItsTurnAndThenRuns) {
    if (!NobodyMayRun(fs::path(InstallRoot) / InstallFolderName / "CorvaneDesktop"))
        GTEST_SKIP() << "needs root and a user nobody who can run the built desktop";
    // Every process of this test's service carries the mark, so the test finds its own engine worker alone.
    const std::string mark = (fs::temp_directory_path() / ("waits-its-turn-" + std::to_string(::getpid()))).string();
    const CorvaneTestSupport::ScopedEnvironment marked(EngineWorkersMark, mark);
    const CorvaneTestSupport::ScopedEnvironment oneWorker("CORVANE_ENGINE_WORKERS", "1");
    const auto stopped = [](const Kernel::ScannerHistoryReport& report) {
        return report.ScanType == CorvaneCommon::ScanType::Custom &&
               report.End == Kernel::ScannerHistoryReport::Stopped;
    };
    fs::path roots;
    RunPart(
        "turn",
        [&roots](const fs::path& temporary) {
            // Enough files that root's scan is still under way when the test holds its worker.
            roots = temporary / "roots";
            for (int file = 0; file < 20000; ++file)
                CorvaneTestSupport::WriteFile(roots / ("clean-" + std::to_string(file) + ".txt"), "nothing to see\n");
            return std::vector<std::string>{};
        },
        [&](const std::string& request) -> std::string {
            if (request == "root-scan-ends") {
                std::string refused;
                try {
                    Direct<Kernel::IRpcScanner>().StopScanner();
                } catch (const RCF::Exception& failure) {
                    refused = std::string("root's scan was not stopped: ") + failure.what();
                }
                ReleaseEngineWorkers(mark);
                if (!refused.empty()) return refused;
                const bool listed = CorvaneTestSupport::PollUntil(
                    [&] {
                        const auto reports = ListedReports();
                        return std::any_of(reports.begin(), reports.end(), stopped);
                    },
                    60s);
                return listed ? "ok" : "root's stopped scan is not listed within 60 s";
            }
            if (request == "nobodys-scan-ran") {
                // Root's run stopped, then nobody's quick scan (root ran none), recorded after it.
                const auto reports = ListedReports();
                const auto root = std::find_if(reports.begin(), reports.end(), stopped);
                const auto own = std::find_if(reports.begin(), reports.end(), [](const auto& report) {
                    return report.ScanType == CorvaneCommon::ScanType::Quick && !report.EndTime.empty();
                });
                if (root == reports.end() || own == reports.end())
                    return "the service lists " + std::to_string(reports.size()) +
                           " reports, without root's stopped scan and nobody's quick scan";
                // Its place in the history, not its end time: a report's end is its start and its running time,
                // pauses left out, so it may read a few milliseconds after the next run's start.
                if (own->Id < root->Id)
                    return "nobody's scan has report " + std::to_string(own->Id) + ", before root's " +
                           std::to_string(root->Id);
                if (own->Failed()) return "nobody's scan failed: " + StringHelper::ToNarrow(own->Failure);
                return "ok";
            }
            return "unknown request " + request;
        },
        {},
        [&] {
            // As root, an administrator: the custom scan of root's folder, held once its worker has come.
            auto scanner = Direct<Kernel::IRpcScanner>();
            ASSERT_NO_THROW(scanner.ClearScanPaths(CorvaneCommon::ScanType::Custom));
            ASSERT_NO_THROW(scanner.AddScanPaths(CorvaneCommon::ScanType::Custom,
                                                 std::vector<std::wstring>{StringHelper::ToWide(roots.string())}));
            ASSERT_NO_THROW(
                scanner.StartScanner(CorvaneCommon::ScanType::Custom, static_cast<std::uint32_t>(::getpid())));
            ASSERT_EQ(HoldEngineWorkers(mark, 1), 1u) << "root's scan ran no engine worker";
            ASSERT_EQ(scanner.CurrentState(), CorvaneScanner::State::Scanning)
                << "root's scan ended before it was held";
        },
        true);
    // A worker still held (the road failed before root's scan was stopped) would stay stopped after its service.
    ReleaseEngineWorkers(mark);
}

}  // namespace
}  // namespace IntegrationTests
