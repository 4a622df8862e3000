// What all users share of the real service (started by its helper from a copy of the install tree), which no one
// user may hold: the log, the scanner, the service's memory and the service's start (the PIN:
// ApplicationIntegrationTest.cpp). A program of `nobody` (no groups) does what it can to each, with root as the
// control:
//  - nobody's flood of refused calls leaves root's earlier lines in the log's files, and costs the log a line a
//    minute with the count of the rest;
//  - nobody's floods of accepted calls, of new connections, and of on-access detections of files under long paths
//    leave the service's start-up lines and root's earlier lines in the log's kept files, and a line counts what
//    was left out of nobody's; after the on-access flood the service gives its memory back, and root's detection
//    during it is recorded within 2 s;
//  - nobody restarting full scans every 0.2 s keeps neither root's command-line scan nor root's scheduled scan from
//    starting: they take the scanner from nobody's scan, whose report says it gave way; nor a second user who is no
//    administrator (daemon), whose custom scan starts within a minute of asking;
//  - a start 0.3 s after a kill -9 of the service starts it, 20 times in a row.
#include "CallbackRecorded.h"
#include "ConsoleRun.h"
#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtectionHistory.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneServiceKernel/IRpcScannerScheduler.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "ServiceSetting.h"
#include "StringHelper/StringHelper.h"
#include "WatchedService.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem/operations.hpp>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using namespace std::chrono_literals;
using ServiceProgramsTestSupport::LogEntry;
using ServiceProgramsTestSupport::WaitUntil;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const char* const TestClient = SCANNING_TEST_CLIENT;
constexpr std::size_t MiB = 1024 * 1024;

// The test client run as `nobody`: its exit status (13: refused), what it wrote in `output`.
int AsNobody(std::vector<std::string> words, std::string* output = nullptr) {
    words.insert(words.begin(), TestClient);
    return RunProgramAsNobody(words, output);
}

// Every entry of a chain of log files: its rotated parts, oldest first, then the file written last.
std::vector<LogEntry> LogChain(const fs::path& current) {
    std::vector<LogEntry> entries;
    if (!fs::exists(current)) return entries;
    std::vector<fs::path> files = ServiceProgramsTestSupport::ProgramLogParts(current);
    files.push_back(current);
    for (const fs::path& file : files) {
        const std::vector<LogEntry> read = ServiceProgramsTestSupport::ReadLogFile(file);
        entries.insert(entries.end(), read.begin(), read.end());
    }
    return entries;
}

// Every entry of the log files a service process wrote: its rotated parts, oldest first, then the file it wrote last.
std::vector<LogEntry> WholeServiceLog(pid_t pid) {
    const std::optional<fs::path> current = ServiceProgramsTestSupport::FindProgramLog("CorvaneService", pid);
    return current ? LogChain(*current) : std::vector<LogEntry>();
}

// What the log of a service process kept: its whole log, then the chain the service's own lines are kept apart in.
std::vector<LogEntry> KeptLog(pid_t pid) {
    const std::optional<fs::path> current = ServiceProgramsTestSupport::FindProgramLog("CorvaneService", pid);
    if (!current) return {};
    std::vector<LogEntry> entries = LogChain(*current);
    fs::path own = *current;
    own.replace_extension(".own.log");
    const std::vector<LogEntry> kept = LogChain(own);
    entries.insert(entries.end(), kept.begin(), kept.end());
    return entries;
}

bool Holds(const std::vector<LogEntry>& log, const std::wstring& text) {
    return std::any_of(log.begin(), log.end(),
                       [&](const LogEntry& entry) { return entry.message.find(text) != std::wstring::npos; });
}

// The lines of `user`'s the log's count lines say were left out.
std::uint64_t LeftOutOf(const std::vector<LogEntry>& log, uid_t user) {
    const std::wregex line(L"^Left out ([0-9]+) lines? written on behalf of user " + std::to_wstring(user) + L" ");
    std::uint64_t leftOut = 0;
    for (const LogEntry& entry : log) {
        std::wsmatch match;
        if (std::regex_search(entry.message, match, line)) leftOut += std::stoull(match[1].str());
    }
    return leftOut;
}

// What the log kept after nobody's flood: the service's start-up, root's line from before the flood, and a count of
// what was left out of nobody's.
void ExpectTheServicesLinesKept(pid_t service, const std::wstring& rootsLine) {
    const std::vector<LogEntry> log = KeptLog(service);
    EXPECT_TRUE(Holds(log, L"init kernel. version=")) << "the service's start-up lines";
    EXPECT_TRUE(Holds(log, L"kernel init done"));
    EXPECT_TRUE(Holds(log, rootsLine)) << "root's line from before the flood";
    EXPECT_GT(LeftOutOf(log, ::getpwnam("nobody")->pw_uid), 0u) << "a line counts what was left out of nobody's";
}

// The warnings and errors the service's and the helper's processes logged in files written since `since`: what a start
// that fails once in a suite run says of why, since the run's folders are gone with the test.
std::string WarningsOfTheStartSince(std::time_t since) {
    std::string text;
    for (const fs::path& folder : ServiceProgramsTestSupport::LogFolders()) {
        boost::system::error_code error;
        for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            const bool ours = name.find("_CorvaneService.") != std::string::npos ||
                              name.find("_CorvaneServiceHelper.") != std::string::npos;
            boost::system::error_code timeError;
            if (!ours || fs::last_write_time(entry->path(), timeError) < since || timeError) continue;
            for (const LogEntry& line : ServiceProgramsTestSupport::ReadLogFile(entry->path()))
                if (line.level >= 3000)
                    text += "\n  " + name + ": " + line.function + ": " + StringHelper::ToNarrow(line.message);
        }
    }
    return text.empty() ? std::string(" (no warning or error logged)") : text;
}

std::uint64_t NumberAfter(const std::string& output, const std::string& word) {
    std::smatch match;
    if (!std::regex_search(output, match, std::regex(word + " ([0-9]+)"))) return 0;
    return std::stoull(match[1]);
}

class SharedServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run " << TestClient;
        CopyInstallTree(InstallRoot, installRoot_);
        CorvaneDemoClient::WriteDefinitions(installRoot_ / AntimalwareDefinitions / "loc1");
        CorvaneDemoClient::WriteDefinitionsLocation(0);
    }

    void Start() {
        service_.emplace(Install());
        ASSERT_TRUE(service_->Started());
        ASSERT_TRUE(MarkPinSetUpCompleted());
    }
    fs::path Install() const { return installRoot_ / InstallFolderName; }
    pid_t ServicePid() const { return ProcessOf(Install() / "CorvaneService"); }

    // The one fixed drive a full scan walks, with enough in it that a scan is still running when it is stopped, no
    // start-up entry, a boot sector of the test's; the service started after it reads them.
    fs::path UseOneFixedDrive() {
        const fs::path drive = folder_.Path() / "drive";
        for (int file = 0; file < 2000; ++file)
            CorvaneTestSupport::WriteFile(drive / ("folder" + std::to_string(file % 20)) / ("f" + std::to_string(file)),
                                          std::string(512, 'x'));
        fs::create_directories(folder_.Path() / "startup");
        const fs::path mounts = folder_.Path() / "mountinfo";
        std::ofstream(mounts.string()) << "36 25 8:1 / " << drive.string()
                                       << " rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
        CorvaneTestSupport::WriteFile(folder_.Path() / "boot-sector.img", std::string(512, '\0'));
        mountTable_.emplace("CORVANE_MOUNT_TABLE", mounts.string());
        startup_.emplace("CORVANE_STARTUP_ROOT", (folder_.Path() / "startup").string());
        bootSector_.emplace("CORVANE_BOOT_SECTOR_IMAGE", (folder_.Path() / "boot-sector.img").string());
        return drive;
    }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path installRoot_ = folder_.Path() / "install";
    const RCF::RcfInitDeinit framework_;
    std::optional<CorvaneTestSupport::ScopedEnvironment> mountTable_, startup_, bootSector_;
    std::optional<RunningService> service_;
};

// The log keeps its history: nobody's flood of refused calls is one line a minute with the count of the rest, and
// what root did before it is still in the log's files once the service has stopped (the count lines written then).
// The flood ends at 200,000 refused calls, some 5 to 8 s, not after 60 s: the fault is a line per refusal, which at
// some 450 bytes a line (UTF-16) would have written some 90 MB, four times the 20 MiB the log's file and its four
// older parts keep, so root's line would have been rotated away long before; and a flood within one minute shows its
// first line and the count line, which together must account for every refusal. A longer flood only adds a line a
// minute.
TEST_F(SharedServiceTest, NobodysFloodOfRefusedCallsLeavesRootsEarlierLinesInTheLog) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const pid_t service = ServicePid();
    ASSERT_NE(service, 0);
    // Root's program identifying itself: a line of root's before the flood.
    Direct<Kernel::IRpcApplication>().CallerIsAdministrator();
    const std::wstring rootsLine = L"Identify from process " + std::to_wstring(::getpid());

    std::string flood;
    ASSERT_EQ(AsNobody({"flood", "60", "200000", "4"}, &flood), 0);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(flood, match, std::regex("refused ([0-9]+)"))) << flood;
    const std::uint64_t refused = std::stoull(match[1]);
    EXPECT_GT(refused, 10000u) << "a flood";
    service_.reset();

    const std::vector<LogEntry> log = WholeServiceLog(service);
    const auto has = [&log](const std::wstring& text) {
        return std::any_of(log.begin(), log.end(),
                           [&text](const LogEntry& entry) { return entry.message.find(text) != std::wstring::npos; });
    };
    EXPECT_TRUE(has(L"init kernel. version=")) << "the service's first lines";
    EXPECT_TRUE(has(rootsLine)) << "root's line before the flood";
    std::size_t firsts = 0;
    std::uint64_t counted = 0;
    const std::wregex countLine(
        LR"(^Refused IRpcGamingMode::Enable of user [0-9]+ (?:once more|([0-9]+) more times) in the minute after its )"
        LR"(first refusal, the last from process [0-9]+$)");
    for (const LogEntry& entry : log) {
        if (entry.message.find(L"Refused IRpcGamingMode::Enable from process ") == 0) ++firsts;
        std::wsmatch count;
        if (std::regex_match(entry.message, count, countLine))
            counted += count[1].matched ? std::stoull(count[1].str()) : 1;
    }
    EXPECT_GE(firsts, 1u);
    EXPECT_LE(firsts, 2u) << "a line a minute, the flood lasting a minute at most";
    EXPECT_EQ(firsts + counted, refused) << "every refusal is in the log, counted";
}

// A minute of nobody's accepted calls (IRpcApplication::Start, a line each), from four threads on one connection
// each, and a minute of calls each on a new connection that identifies itself (two lines each): the log holds what
// the service wrote before the flood, and every call's line is either in it or counted in a line of nobody's left
// out. The count lines are written when the log closes at the service's stop, if not before.
TEST_F(SharedServiceTest, NobodysFloodsOfAcceptedCallsAndNewConnectionsLeaveTheServicesAndRootsLinesInTheLog) {
    for (const char* connections : {"same", "new"}) {
        SCOPED_TRACE(connections);
        ASSERT_NO_FATAL_FAILURE(Start());
        const pid_t service = ServicePid();
        ASSERT_NE(service, 0);
        Direct<Kernel::IRpcApplication>().CallerIsAdministrator();
        const std::wstring rootsLine = L"Identify from process " + std::to_wstring(::getpid());

        std::string output;
        ASSERT_EQ(RunProgramAsNobody({TestClient, "calls", "60", "4", connections}, &output), 0) << output;
        const std::uint64_t calls = NumberAfter(output, "calls");
        EXPECT_GT(calls, 10000u) << "a flood";
        service_.reset();

        ExpectTheServicesLinesKept(service, rootsLine);
        const std::vector<LogEntry> log = KeptLog(service);
        const auto started =
            static_cast<std::uint64_t>(std::count_if(log.begin(), log.end(), [](const LogEntry& entry) {
                return entry.message == L"Client Application started";
            }));
        EXPECT_LE(started, 3000u) << "a thousand lines a minute of nobody's, the flood lasting a minute";
        EXPECT_GE(started + LeftOutOf(log, ::getpwnam("nobody")->pw_uid), calls)
            << "every call's line is written or counted";
    }
}

// The folder, made below `top` in nested folders of 250 bytes and given to the user, that holds files whose paths are
// `length` bytes long with names of 100 bytes.
fs::path DeepFolder(const fs::path& top, std::size_t length, const struct passwd& user) {
    // The files' own names take the last 100 bytes.
    const std::size_t target = length - 1 - 100;
    fs::path folder = top;
    while (folder.string().size() + 251 <= target) folder /= std::string(250, 'd');
    if (folder.string().size() + 1 < target) folder /= std::string(target - folder.string().size() - 1, 'e');
    fs::create_directories(folder);
    for (fs::path each = folder; each != top.parent_path(); each = each.parent_path())
        if (::chown(each.c_str(), user.pw_uid, user.pw_gid) != 0) throw std::runtime_error("chown " + each.string());
    return folder;
}

// Root's probe of real-time protection while nobody floods it: root's test file, written and opened, is refused (or
// already taken away at its close), and the seconds until the history lists its record.
double RootsDetectionSeconds(const fs::path& file, const std::string& eicar,
                             Kernel::RcfClient<Kernel::IRpcRealTimeProtectionHistory>& history) {
    std::set<std::int32_t> known;
    {
        std::vector<CorvaneRealTimeProtectionHistory::Record> records;
        history.QueryRecords(0, 100000, records);
        for (const auto& record : records) known.insert(record.ObjectId);
    }
    CorvaneTestSupport::WriteFile(file, eicar);
    const auto written = std::chrono::steady_clock::now();
    const int opened = OpenError(file);
    EXPECT_TRUE(opened == EPERM || opened == ENOENT) << file << ": " << opened;
    const bool recorded = CorvaneTestSupport::PollUntil(
        [&] {
            std::vector<CorvaneRealTimeProtectionHistory::Record> records;
            history.QueryRecords(0, 100000, records);
            for (const auto& record : records) {
                if (!known.insert(record.ObjectId).second) continue;
                CorvaneRealTimeProtectionHistory::RTPInfectedObject object;
                if (record.Type == CorvaneRealTimeProtectionHistory::RecordType::RTPInfectedObject &&
                    history.QueryObject(record.ObjectId, object) && object.ObjectPath == file.wstring())
                    return true;
            }
            return false;
        },
        60s);
    EXPECT_TRUE(recorded) << file << " was not recorded within a minute";
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - written).count();
}

// nobody's on-access flood: eight threads write the test file under new names of 3,865 bytes in nobody's own watched
// folder and read each, for a minute (the oldest of each thread's files removed past 2,000; the test client's
// "detections"). Meanwhile root's test
// file is detected and recorded within 2 s, three times; after it the service's resident memory comes back within
// 20 MB of what it was before the flood within a minute, and its log kept what it held before.
TEST(SharedService, NobodysOnAccessFloodOfLongPathsLeavesTheLogAndTheMemoryAndRootsDetectionsAreRecordedAtOnce) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody || !NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run " << TestClient;
    InPrivateMount(
        [&](const fs::path& watched) {
            WatchedService service(watched, "not used", true);
            ASSERT_TRUE(service.Start());
            const pid_t pid = service.Pid();
            const RCF::RcfInitDeinit framework;
            auto history = Direct<Kernel::IRpcRealTimeProtectionHistory>();
            const std::wstring rootsLine = L"Identify from process " + std::to_wstring(::getpid());
            RootsDetectionSeconds(watched / "roots-before.com", service.Eicar(), history);
            const std::size_t before = ResidentBytes(pid);
            std::cout << "[ memory ] before the flood " << before / 1024 << " kB" << std::endl;

            const fs::path flood = DeepFolder(watched / "nobody", 3865, *nobody);
            std::string output;
            std::thread nobodysFlood([&] {
                EXPECT_EQ(RunProgramAsNobody(
                              {TestClient, "detections", flood.string(), "3865", "60", "8", service.Eicar()}, &output),
                          0);
            });
            // Root's probes a quarter, a half and three quarters into the flood (the time is what the test sets).
            std::vector<double> detections;
            for (int probe = 0; probe < 3; ++probe) {
                std::this_thread::sleep_for(15s);
                detections.push_back(RootsDetectionSeconds(watched / ("roots-" + std::to_string(probe) + ".com"),
                                                           service.Eicar(), history));
            }
            nobodysFlood.join();
            std::cout << "[ flood ] " << output << std::flush;
            EXPECT_GT(NumberAfter(output, "written"), 1000u) << "a flood";
            EXPECT_EQ(NumberAfter(output, "opened"), 0u) << "every open of nobody's files refused";
            for (const double seconds : detections) {
                std::cout << "[ detection ] root's recorded in " << seconds << " s during the flood" << std::endl;
                EXPECT_LE(seconds, 2.0) << "root's detection during nobody's flood";
            }

            std::size_t after = ResidentBytes(pid);
            std::cout << "[ memory ] right after the flood " << after / 1024 << " kB" << std::endl;
            const bool givenBack =
                CorvaneTestSupport::PollUntil([&] { return (after = ResidentBytes(pid)) <= before + 20 * MiB; }, 60s);
            std::cout << "[ memory ] a minute later at most " << after / 1024 << " kB" << std::endl;
            EXPECT_TRUE(givenBack) << "resident " << after / 1024 << " kB against " << before / 1024
                                   << " kB before the flood";

            service.Stop();
            ExpectTheServicesLinesKept(pid, rootsLine);
        },
        false, 300s);
}

// No user holds the scanner: with nobody restarting full scans every 0.2 s, root's command-line scan starts at its
// first try and root's scheduled scan at its time, each taking the scanner from nobody's scan when one runs, whose
// report then ends "gave way".
TEST_F(SharedServiceTest, NobodyRestartingFullScansKeepsNeitherRootsScanNorTheScheduledOneFromStarting) {
    const fs::path drive = UseOneFixedDrive();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(40s));
    auto scanner = Direct<Kernel::IRpcScanner>();
    scanner.ClearScanPaths(CorvaneCommon::ScanType::Quick);
    scanner.AddScanPaths(CorvaneCommon::ScanType::Quick, {StringHelper::ToWide((drive / "folder0").string())});

    // Root's schedule: a quick scan every day, 40 s from now.
    const boost::posix_time::ptime scanTime =
        boost::posix_time::second_clock::local_time() + boost::posix_time::seconds(40);
    {
        auto scheduler = Direct<Kernel::IRpcScannerScheduler>();
        scheduler.Period(CorvaneScannerScheduler::Period::Daily);
        scheduler.ScanType(CorvaneCommon::ScanType::Quick);
        scheduler.ScanTime(boost::posix_time::to_iso_string(scanTime));
        scheduler.Enable(true);
        ASSERT_TRUE(WaitUntil(
            [&] { return scheduler.Enabled() && scheduler.ScanTime() == boost::posix_time::to_iso_string(scanTime); }));
    }

    // Root's program hears every scan start.
    std::atomic<int> automaticStarts{0};
    RCF::ScriptedServant<Kernel::IRpcScannerSignal> signals;
    signals.on<Kernel::IRpcScannerSignal::Method::ScanStarted>(
        [&automaticStarts](CorvaneCommon::ScanMode::Enum mode, CorvaneCommon::ScanType::Enum) {
            if (mode == CorvaneCommon::ScanMode::Automatic) ++automaticStarts;
        });
    RCF::RcfServer callbacks{RCF::Win32NamedPipeEndpoint()};
    callbacks.bind<Kernel::IRpcScannerSignal>(signals);
    callbacks.start();
    auto listener = Direct<Kernel::IRpcScanner>();
    RCF::createCallbackConnection(listener, callbacks);
    ASSERT_TRUE(WaitForCallbackRecorded<Kernel::IRpcScanner>());

    NobodyProgram restarts(TestClient, {"scan-restarts", "1", "200", "100"});
    auto history = Direct<Kernel::IRpcScannerHistory>();
    const auto reports = [&history] {
        std::vector<Kernel::ScannerHistoryReport> listed;
        history.QueryReports(0, 10000, listed);
        return listed;
    };
    ASSERT_TRUE(WaitUntil([&] { return reports().size() >= 3; })) << "nobody's scans are under way";
    // Every report of nobody's that ended by giving way, as the history lists it while the test runs: nobody's
    // restarts fill nobody's share, whose oldest reports then make room, so a report read only at the end may be
    // gone. Whether a start of root's finds nobody's scan running or between two of its restarts is the moment's,
    // so what is asserted is that each run that gave way (the service's log line) left such a report.
    std::atomic<bool> watching{true};
    std::mutex gaveWayMutex;
    std::set<std::uint64_t> gaveWay;
    std::thread watcher([&] {
        auto reader = Direct<Kernel::IRpcScannerHistory>();
        WaitUntil(
            [&] {
                std::vector<Kernel::ScannerHistoryReport> listed;
                reader.QueryReports(0, 10000, listed);
                const std::lock_guard<std::mutex> lock(gaveWayMutex);
                for (const Kernel::ScannerHistoryReport& report : listed)
                    if (report.ScanType == CorvaneCommon::ScanType::Full &&
                        report.End == Kernel::ScannerHistoryReport::GaveWay)
                        gaveWay.insert(report.Id);
                return !watching.load();
            },
            600s);
    });

    // Root's command-line scan starts at its first try, within a minute.
    const auto asked = std::chrono::steady_clock::now();
    const auto scan = CorvaneCommandLineTests::RunConsoleProgram(Install() / "CorvaneCommandLine", {"--quick"});
    EXPECT_EQ(scan.exitCode, 0) << scan.output << scan.errors;
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 60s);
    // Root's scan holds the scanner against nobody; stopped, it leaves it to nobody's restarts again, and its report
    // (listed once the run has ended) says it was root's stop.
    scanner.StopScanner();
    ASSERT_TRUE(WaitUntil([&] {
        const auto listed = reports();
        return std::any_of(listed.begin(), listed.end(), [](const Kernel::ScannerHistoryReport& report) {
            return report.ScanType == CorvaneCommon::ScanType::Quick &&
                   report.End == Kernel::ScannerHistoryReport::Stopped;
        });
    })) << "root's quick scan ran";

    // The scheduled scan starts within two minutes of its time, whatever nobody does: a program of root's hears it
    // start (its report is listed only once it has ended).
    EXPECT_TRUE(WaitUntil([&] { return automaticStarts.load() > 0; }, 160s)) << "the scheduled scan did not start";
    const boost::posix_time::ptime started = boost::posix_time::second_clock::local_time();
    EXPECT_LE(started, scanTime + boost::posix_time::minutes(2));
    ::kill(restarts.Pid(), SIGTERM);
    restarts.End();
    scanner.StopScanner();
    EXPECT_TRUE(WaitUntil([&] {
        const auto listed = reports();
        return std::any_of(listed.begin(), listed.end(), [](const Kernel::ScannerHistoryReport& report) {
            return report.ScanMode == CorvaneCommon::ScanMode::Automatic;
        });
    })) << "the scheduled scan's report";
    watching = false;
    watcher.join();

    const pid_t service = ServicePid();
    service_.reset();
    const std::vector<LogEntry> log = WholeServiceLog(service);
    const auto gaveWayLines = std::count_if(log.begin(), log.end(), [](const LogEntry& entry) {
        return entry.message.find(L"Scan stopped: it gave way to the machine's scan") != std::wstring::npos;
    });
    const std::lock_guard<std::mutex> lock(gaveWayMutex);
    EXPECT_EQ(gaveWay.size(), static_cast<std::size_t>(gaveWayLines)) << "each run that gave way says so in its report";
}

// nobody restarts full scans every 0.2 s; daemon, a second user who is no administrator, asks for a custom scan of its
// own folder: it waits its turn (or starts at once) and starts within a minute of its request, as root's program
// hears (every start reaches it: nobody's are full scans, daemon's the one custom scan).
TEST_F(SharedServiceTest, WithNobodyRestartingFullScansASecondUsersCustomScanStartsWithinAMinute) {
    const struct passwd* daemon = ::getpwnam("daemon");
    if (!daemon || !UserMayRun("daemon", TestClient)) GTEST_SKIP() << "needs a user daemon who can run " << TestClient;
    UseOneFixedDrive();
    const fs::path daemons = folder_.Path() / "daemons";
    for (int file = 0; file < 20; ++file) CorvaneTestSupport::WriteFile(daemons / std::to_string(file), "daemon's");
    for (fs::recursive_directory_iterator entry(daemons), end; entry != end; ++entry)
        ASSERT_EQ(::chown(entry->path().c_str(), daemon->pw_uid, daemon->pw_gid), 0);
    ASSERT_EQ(::chown(daemons.c_str(), daemon->pw_uid, daemon->pw_gid), 0);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(40s));

    // Root's program hears every scan start, with its type.
    std::mutex startsMutex;
    std::vector<std::pair<CorvaneCommon::ScanType::Enum, std::chrono::steady_clock::time_point>> starts;
    RCF::ScriptedServant<Kernel::IRpcScannerSignal> signals;
    signals.on<Kernel::IRpcScannerSignal::Method::ScanStarted>(
        [&](CorvaneCommon::ScanMode::Enum, CorvaneCommon::ScanType::Enum type) {
            const std::lock_guard<std::mutex> lock(startsMutex);
            starts.emplace_back(type, std::chrono::steady_clock::now());
        });
    RCF::RcfServer callbacks{RCF::Win32NamedPipeEndpoint()};
    callbacks.bind<Kernel::IRpcScannerSignal>(signals);
    callbacks.start();
    auto listener = Direct<Kernel::IRpcScanner>();
    RCF::createCallbackConnection(listener, callbacks);
    ASSERT_TRUE(WaitForCallbackRecorded<Kernel::IRpcScanner>());
    const auto customStart = [&]() -> std::optional<std::chrono::steady_clock::time_point> {
        const std::lock_guard<std::mutex> lock(startsMutex);
        for (const auto& [type, at] : starts)
            if (type == CorvaneCommon::ScanType::Custom) return at;
        return std::nullopt;
    };

    NobodyProgram restarts(TestClient, {"scan-restarts", "1", "200", "100"});
    ASSERT_TRUE(WaitUntil([&] {
        const std::lock_guard<std::mutex> lock(startsMutex);
        return starts.size() >= 3;
    })) << "nobody's scans are under way";
    const auto asked = std::chrono::steady_clock::now();
    const int answer = RunProgramAsUser("daemon", {TestClient, "scan", "Custom", daemons.string()});
    EXPECT_TRUE(answer == 0 || answer == RCF::RcfError_UserException) << answer;
    EXPECT_TRUE(WaitUntil([&] { return customStart().has_value(); }, 90s)) << "daemon's scan did not start";
    if (const auto started = customStart()) {
        std::cout << "[ turn ] daemon's scan started " << std::chrono::duration<double>(*started - asked).count()
                  << " s after it asked (the answer was " << answer << ")" << std::endl;
        EXPECT_LT(*started - asked, 60s);
    }
    ::kill(restarts.Pid(), SIGTERM);
    restarts.End();
}

// A start right after a kill -9 waits for the killed run's lock, which goes only once the last of its threads has
// closed its files: 20 starts 0.3 s after as many kills all start the service.
TEST_F(SharedServiceTest, AStartRightAfterAKillStartsTheService) {
    const ServiceEndsWithTest watch(Install());
    const fs::path helper = Install() / "CorvaneServiceHelper";
    ASSERT_EQ(ServiceProgramsTestSupport::RunProgram(helper, {"--service-start"}), 0);
    ASSERT_TRUE(WaitUntilServiceRuns(Install()));
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const pid_t pid = ServicePid();
        ASSERT_NE(pid, 0);
        const std::time_t killed = std::time(nullptr) - 1;
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        // The start comes a moment after the kill, while the killed run may still hold what it held: the road tried.
        std::this_thread::sleep_for(300ms);
        const auto asked = std::chrono::steady_clock::now();
        const int started = ServiceProgramsTestSupport::RunProgram(helper, {"--service-start"});
        // How long the helper took tells a killed run that had not let go within the start's waits (10 s) from one
        // the start found in another state.
        EXPECT_EQ(started, 0) << "the helper's start failed after "
                              << std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count()
                              << " s:" << WarningsOfTheStartSince(killed);
        ASSERT_TRUE(WaitUntilServiceRuns(Install()))
            << "the start after the kill did not start the service:" << WarningsOfTheStartSince(killed);
        EXPECT_NE(ServicePid(), pid);
    }
    EXPECT_EQ(ServiceProgramsTestSupport::RunProgram(helper, {"--service-stop"}), 0);
    EXPECT_TRUE(WaitUntil([this] { return ServicePid() == 0; }));
}

}  // namespace
}  // namespace IntegrationTests
