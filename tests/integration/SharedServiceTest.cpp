// What all users share of the real service (started by its helper from a copy of the install tree), which no one
// user may hold: the log, the scanner and the service's start (the PIN: ApplicationIntegrationTest.cpp). A program
// of `nobody` (no groups) does what it can to each, with root as the control:
//  - nobody's flood of refused calls leaves root's earlier lines in the log's files, and costs the log a line a
//    minute with the count of the rest;
//  - nobody restarting full scans every 0.2 s keeps neither root's command-line scan nor root's scheduled scan from
//    starting: they take the scanner from nobody's scan, whose report says it gave way;
//  - a start 0.3 s after a kill -9 of the service starts it, 20 times in a row.
#include "CallbackRecorded.h"
#include "ConsoleRun.h"
#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneServiceKernel/IRpcScannerScheduler.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "ServiceSetting.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem/operations.hpp>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

// The test client run as `nobody`: its exit status (13: refused), what it wrote in `output`.
int AsNobody(std::vector<std::string> words, std::string* output = nullptr) {
    words.insert(words.begin(), TestClient);
    return RunProgramAsNobody(words, output);
}

// Every entry of the log files a service process wrote: its rotated parts, oldest first, then the file it wrote last.
std::vector<LogEntry> WholeServiceLog(pid_t pid) {
    const std::optional<fs::path> current = ServiceProgramsTestSupport::FindProgramLog("CorvaneService", pid);
    if (!current) return {};
    std::vector<LogEntry> entries;
    for (const fs::path& part : ServiceProgramsTestSupport::ProgramLogParts(*current)) {
        const std::vector<LogEntry> read = ServiceProgramsTestSupport::ReadLogFile(part);
        entries.insert(entries.end(), read.begin(), read.end());
    }
    const std::vector<LogEntry> last = ServiceProgramsTestSupport::ReadLogFile(*current);
    entries.insert(entries.end(), last.begin(), last.end());
    return entries;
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

    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path installRoot_ = folder_.Path() / "install";
    const RCF::RcfInitDeinit framework_;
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

// No user holds the scanner: with nobody restarting full scans every 0.2 s, root's command-line scan starts at its
// first try and root's scheduled scan at its time, each taking the scanner from nobody's scan when one runs, whose
// report then ends "gave way".
TEST_F(SharedServiceTest, NobodyRestartingFullScansKeepsNeitherRootsScanNorTheScheduledOneFromStarting) {
    // The one fixed drive a full scan walks, with enough in it that a scan is still running when it is stopped, no
    // start-up entry, a boot sector of the test's.
    const fs::path drive = folder_.Path() / "drive";
    for (int file = 0; file < 2000; ++file)
        CorvaneTestSupport::WriteFile(drive / ("folder" + std::to_string(file % 20)) / ("f" + std::to_string(file)),
                                      std::string(512, 'x'));
    fs::create_directories(folder_.Path() / "startup");
    const fs::path mounts = folder_.Path() / "mountinfo";
    std::ofstream(mounts.string()) << "36 25 8:1 / " << drive.string() << " rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
    CorvaneTestSupport::WriteFile(folder_.Path() / "boot-sector.img", std::string(512, '\0'));
    const CorvaneTestSupport::ScopedEnvironment mountTable("CORVANE_MOUNT_TABLE", mounts.string());
    const CorvaneTestSupport::ScopedEnvironment startup("CORVANE_STARTUP_ROOT", (folder_.Path() / "startup").string());
    const CorvaneTestSupport::ScopedEnvironment bootSector("CORVANE_BOOT_SECTOR_IMAGE",
                                                           (folder_.Path() / "boot-sector.img").string());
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
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(ServiceProgramsTestSupport::RunProgram(helper, {"--service-start"}), 0);
        ASSERT_TRUE(WaitUntilServiceRuns(Install())) << "the start after the kill did not start the service";
        EXPECT_NE(ServicePid(), pid);
    }
    EXPECT_EQ(ServiceProgramsTestSupport::RunProgram(helper, {"--service-stop"}), 0);
    EXPECT_TRUE(WaitUntil([this] { return ServicePid() == 0; }));
}

}  // namespace
}  // namespace IntegrationTests
