// What a user of the machine cannot make the real service do, and what a crash of it cannot lose: through the
// installed programs, the service started by its helper from a copy of the install tree.
//  - A detection whose file was replaced by another (a user plants the test file in a shared folder, has it found,
//    removes it, and another user's clean file takes its name) is cleaned without touching the new file.
//  - While the last scan's threats wait, a scan the command line asks for is refused with the reason, and the
//    command line fails.
//  - A scan or a clean cut short by kill -9 leaves a report that the next start closes: it is listed again and its
//    detections can be cleaned.
//  - With the scan history's folder full, a scan whose report cannot be written does not start, and the command
//    line says why and fails.
//  - Whatever took a detected file's place by the clean (the same file, another user's, a copy written anew and
//    renamed over it, the file after a chmod on a file system without birth times, a clean file, nothing), no
//    infected file is recorded Clean or left without a detection, and a clean file is neither touched nor recorded
//    Clean.
//  - One user's waiting threats hold only that user's own scans; stopping, pausing or resuming a scan or a clean is
//    for the user who started it or an administrator.
//  - A custom or context-menu scan, and a clean, that a user who is no administrator asks for act with that user's
//    own access: nothing else is scanned, named or touched, and the report counts what the user could not read.
//  - What a user sets up and owns stays theirs: the actions on a report, the quarantine's records, the custom list
//    and switches; another user's detections and exclusions are shown by the file the scan found, not by what the
//    path leads to now.
#include "ConsoleRun.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "DemoClient.h"
#include "EngineWorkers.h"
#include "InstalledService.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include "CallbackRecorded.h"
#include "CorvaneServiceKernel/IRpcIgnoreList.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "CorvaneServiceKernel/IRpcQuarantine.h"
#include "CorvaneTestSupport/ArchiveSamples.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace IntegrationTests;
namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneCommon::ScanType;
using CorvaneScanner::State;
using ServiceProgramsTestSupport::WaitUntil;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const std::string TestClient = SCANNING_TEST_CLIENT;

// The EICAR test file, put together at run time so that no file of the project is one.
std::string Eicar() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-") + "ANTIVIRUS-TEST-FILE!$H+H*";
}

// Root's group (0) names the administrators: nobody is not in it, and a control runs nobody with it as a
// supplementary group.
CorvaneTestSupport::ScopedEnvironment RootsGroupAdministers() {
    const struct group* administrators = ::getgrgid(0);
    return CorvaneTestSupport::ScopedEnvironment("CORVANE_ADMINISTRATOR_GROUP",
                                                 administrators ? administrators->gr_name : "root");
}

// The service manager's record of the service beside the socket folder: a pid file that the running service
// holds a lock on.
fs::path PidFile() {
    const fs::path runtime = fs::path(std::getenv("CORVANE_RPC_DIR")).parent_path() / "corvane-service";
    boost::system::error_code error;
    for (fs::directory_iterator entry(runtime, error), end; !error && entry != end; entry.increment(error))
        if (entry->path().extension() == ".pid") return entry->path();
    return fs::path();
}

// The process holding the pid file's lock (0 when none does): the service, as its helper sees it.
pid_t LockHolder() {
    const fs::path file = PidFile();
    return file.empty() ? 0 : PidFileLockHolder(file.c_str());
}

// The service process started from this test's own copy of the install tree (0 when there is none): the lock
// holder, while it runs the copy's program (which names no other process of the machine).
pid_t ServiceProcess(const fs::path& installFolder) {
    const pid_t pid = LockHolder();
    if (pid <= 0) return 0;
    boost::system::error_code error;
    const fs::path exe = fs::read_symlink(fs::path("/proc") / std::to_string(pid) / "exe", error);
    return !error && exe.string() == fs::canonical(installFolder / "CorvaneService").string() ? pid : 0;
}

// The service of one copy of the install tree, started by its helper; one that was killed is started again by a
// new object, and whatever still runs at the end is stopped.
class Service {
  public:
    // With a small file system, the service runs in a mount namespace of its own that has it mounted.
    explicit Service(fs::path installFolder, const CorvaneTestSupport::SmallFileSystem* small = nullptr)
        : installFolder_(std::move(installFolder)), watch_(installFolder_) {
        const fs::path helper = installFolder_ / "CorvaneServiceHelper";
        started_ = (small ? small->RunProgram({helper.string(), "--service-start"})
                          : ServiceProgramsTestSupport::RunProgram(helper, {"--service-start"})) == 0;
        running_ = started_ && WaitUntilServiceRuns(installFolder_);
    }
    ~Service() {
        if (started_ && !killed_) {
            EXPECT_EQ(
                ServiceProgramsTestSupport::RunProgram(installFolder_ / "CorvaneServiceHelper", {"--service-stop"}), 0);
        }
        EXPECT_TRUE(WaitUntil([this] { return ServiceProcess(installFolder_) == 0; }));
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    bool Started() const { return started_ && running_; }
    // kill -9 of the service process: no handler runs, nothing is closed or written. It is over once the kernel
    // has closed the process's files, and with them released the lock its helper reads: the last of its threads
    // does that, after the main thread may already show as ended.
    void Kill() {
        const pid_t pid = ServiceProcess(installFolder_);
        ASSERT_NE(pid, 0);
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        killed_ = true;
        ASSERT_TRUE(WaitUntil([] { return LockHolder() == 0; }));
    }

  private:
    fs::path installFolder_;
    // Ends the service should ctest end the test at its time limit, where no destructor runs.
    ServiceEndsWithTest watch_;
    bool started_ = false;
    bool running_ = false;
    bool killed_ = false;
};

// Where a run of this program started by the test below writes what its service runs from, one line each: the
// install folder and the socket folder (the run's own, made by the test main).
const char* const EndedTestReport = "CORVANE_TEST_ENDED_TEST_REPORT";

// The processes below `pid` (its children, theirs, ...), as ctest finds them to end a test with them.
std::vector<pid_t> Descendants(pid_t pid) {
    std::multimap<pid_t, pid_t> children;
    for (fs::directory_iterator entry("/proc"), end; entry != end; ++entry) {
        const std::string name = entry->path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::string stat;
        try {
            stat = CorvaneTestSupport::ReadFile(entry->path() / "stat");
        } catch (const std::exception&) {
            continue;  // a process that ended while the list was read
        }
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 > stat.size()) continue;
        children.emplace(static_cast<pid_t>(std::atol(stat.c_str() + close + 4)), std::atoi(name.c_str()));
    }
    std::vector<pid_t> found;
    std::vector<pid_t> open{pid};
    while (!open.empty()) {
        const pid_t parent = open.back();
        open.pop_back();
        for (auto [child, last] = children.equal_range(parent); child != last; ++child) {
            found.push_back(child->second);
            open.push_back(child->second);
        }
    }
    return found;
}

// The service's interfaces as a program of the user's session holds them.
struct Program {
    const RCF::RcfInitDeinit framework;
    Kernel::RcfClient<Kernel::IRpcScanner> scanner{
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScanner>())};
    Kernel::RcfClient<Kernel::IRpcScannerHistory> history{
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScannerHistory>())};

    std::vector<Kernel::ScannerHistoryReport> Reports() {
        std::vector<Kernel::ScannerHistoryReport> reports;
        history.QueryReports(0, 1000, reports);
        return reports;
    }
    std::vector<Kernel::ScannerHistoryInfectedObject> Detections(std::uint64_t reportId) {
        std::vector<Kernel::ScannerHistoryInfectedObject> objects;
        history.QueryTotalInfectedObjects(reportId, 0, 100000, objects);
        return objects;
    }
    bool WaitForState(State::Enum state) {
        return WaitUntil([&] { return scanner.CurrentState() == state; }, std::chrono::seconds(120));
    }
    // Starts the clean of the report and pauses it on its first detection; false when it could not be paused. The
    // engine's one worker (OneMarkedEngineWorker) is held from before the start, so the clean, which has the engine
    // look at each file again, cannot end before its pause: the pause is asked once the clean shows as started, and
    // the worker is let go on to where the pause stops the clean.
    bool StartPausedClean(std::uint64_t reportId, const std::string& engineMark) {
        if (HoldEngineWorkers(engineMark, 1) != 1) return false;
        scanner.StartCleaner(reportId, static_cast<std::uint32_t>(::getpid()));
        const bool started = WaitForState(State::Cleaning);
        scanner.PauseCleaner();
        ReleaseEngineWorkers(engineMark);
        return started && WaitForState(State::CleanPaused);
    }
    // Starts a custom scan of the folder alone.
    void StartCustom(const fs::path& folder) {
        scanner.ClearScanPaths(ScanType::Custom);
        scanner.AddScanPaths(ScanType::Custom, {StringHelper::ToWide(folder.string())});
        scanner.StartScanner(ScanType::Custom, static_cast<std::uint32_t>(::getpid()));
    }
    // Scans the folder and waits for the scan's end; the listed report of that scan.
    std::uint64_t Scan(const fs::path& folder) {
        const std::size_t before = Reports().size();
        StartCustom(folder);
        EXPECT_TRUE(WaitUntil([&] { return Reports().size() > before; }, std::chrono::seconds(120)));
        const std::vector<Kernel::ScannerHistoryReport> reports = Reports();
        return reports.empty() ? 0 : reports.back().Id;
    }
};

// The engine of the services a test starts while it lives runs one worker, marked as the test's, so that holding
// that worker holds every scan and clean; whatever is still held goes on when it goes.
struct OneMarkedEngineWorker {
    explicit OneMarkedEngineWorker(const fs::path& folder)
        : mark(folder.string()), workers("CORVANE_ENGINE_WORKERS", "1"), marked(EngineWorkersMark, mark) {}
    ~OneMarkedEngineWorker() { ReleaseEngineWorkers(mark); }

    const std::string mark;
    const CorvaneTestSupport::ScopedEnvironment workers;
    const CorvaneTestSupport::ScopedEnvironment marked;
};

class DetectionSafety : public ::testing::Test {
  protected:
    DetectionSafety()
        : appData_("CORVANE_COMMON_APPDATA", (folder_.Path() / "appdata").string()),
          sockets_("CORVANE_RPC_DIR", (folder_.Path() / "rpc").string()) {}

    void SetUp() override {
        fs::create_directories(folder_.Path() / "appdata");
        CopyInstallTree(InstallRoot, installRoot_);
        CorvaneDemoClient::WriteDefinitions(installRoot_ / AntimalwareDefinitions / "loc1");
        CorvaneDemoClient::WriteDefinitionsLocation(0);
    }

    // The detections the scan history holds, read from its database beside the service, which writes it: a
    // running scan's report is not listed.
    std::int64_t RecordedDetections() const {
        const fs::path database = folder_.Path() / "appdata" / "Tallomir" / "Corvane 11" / "History" / "Scanner.db";
        if (!fs::exists(database)) return 0;
        try {
            sqlitepp::session history(database.string(), sqlitepp::open_flags::read_only);
            std::int64_t count = 0;
            sqlitepp::statement statement(history);
            statement << "select count(*) from infected_objects", sqlitepp::into(count);
            return statement.exec() ? count : 0;
        } catch (const std::exception&) {
            return 0;  // not made yet, or busy
        }
    }

    CorvaneCommandLineTests::ConsoleRun CommandLine(const std::vector<std::string>& arguments) {
        return CorvaneCommandLineTests::RunConsoleProgram(installFolder_ / "CorvaneCommandLine", arguments);
    }

    const CorvaneTestSupport::TemporaryFolder folder_;
    // A data and socket folder of each test's own, so the reports of one never meet another's.
    const CorvaneTestSupport::ScopedEnvironment appData_;
    const CorvaneTestSupport::ScopedEnvironment sockets_;
    const fs::path installRoot_ = folder_.Path() / "install";
    const fs::path installFolder_ = installRoot_ / InstallFolderName;
    // Named by its real folders, as the scanner names what it finds.
    const fs::path shared_ = fs::weakly_canonical(folder_.Path()) / "shared";
};

// ctest ends a test that ran out of its time with SIGKILL, to the test's process and the processes below it: the
// root service the test had started (detached by its helper, so no longer below it) does not run on. The test runs
// this program again as the test ctest ends, which starts its service and waits to be killed.
TEST_F(DetectionSafety, TheServiceOfATestEndedAtItsTimeLimitDoesNotRunOn) {
    if (const char* report = std::getenv(EndedTestReport)) {
        const Service service(installFolder_);
        ASSERT_TRUE(service.Started());
        CorvaneTestSupport::WriteFile(fs::path(report).string() + ".new",
                                      installFolder_.string() + "\n" + std::getenv("CORVANE_RPC_DIR") + "\n");
        fs::rename(fs::path(report).string() + ".new", report);
        for (;;) ::pause();
    }
    const fs::path report = folder_.Path() / "ended-test";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // Ended as ctest ends a test: everything below it stopped first, so nothing it started gets away, then killed;
    // also when this test fails before it meant to, and then waited for as below, since this test's folder, which
    // holds that run's, goes after it.
    struct EndedTest {
        Platform::Processes::Child process;
        std::string installFolder;
        std::string sockets;
        // Whether the service of the ended run ended within 90 s of it.
        bool End() {
            if (process.Pid() <= 0) return true;
            std::vector<pid_t> tree = Descendants(process.Pid());
            tree.insert(tree.begin(), process.Pid());
            for (const pid_t pid : tree) ::kill(pid, SIGSTOP);
            for (const pid_t pid : tree) ::kill(pid, SIGKILL);
            int exitCode = 0;
            process.WaitFor(std::chrono::seconds(30), exitCode);
            process = Platform::Processes::Child();
            if (installFolder.empty()) return true;
            const CorvaneTestSupport::ScopedEnvironment socketsOfThatRun("CORVANE_RPC_DIR", sockets);
            const pid_t service = ServiceProcess(installFolder);
            if (WaitUntil([this] { return ServiceProcess(installFolder) == 0; }, std::chrono::seconds(90))) return true;
            if (ServiceProcess(installFolder) == service) ::kill(service, SIGKILL);
            return false;
        }
        ~EndedTest() { End(); }
    } ended{ServiceProgramsTestSupport::StartProgram(
                self, {"--gtest_filter=DetectionSafety.TheServiceOfATestEndedAtItsTimeLimitDoesNotRunOn"},
                {std::string(EndedTestReport) + "=" + report.string(), "TMPDIR=" + folder_.Path().string()}),
            {},
            {}};
    // A run that fails to start its service ends by itself: the wait ends with it, not at the test's own limit.
    int exitCode = 0;
    bool endedFirst = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (fs::exists(report)) return true;
            endedFirst = ended.process.WaitFor(std::chrono::milliseconds(0), exitCode);
            return endedFirst;
        },
        std::chrono::seconds(100)));
    if (endedFirst) ended.process = Platform::Processes::Child();
    ASSERT_FALSE(endedFirst) << "the run to be ended ended by itself first (exit " << exitCode
                             << "): its service did not start";
    std::istringstream lines(CorvaneTestSupport::ReadFile(report));
    std::getline(lines, ended.installFolder);
    std::getline(lines, ended.sockets);
    {
        const CorvaneTestSupport::ScopedEnvironment socketsOfThatRun("CORVANE_RPC_DIR", ended.sockets);
        ASSERT_NE(ServiceProcess(ended.installFolder), 0) << "the ended test's service does not run";
    }
    EXPECT_TRUE(ended.End()) << "the service of the ended test runs on";
}

TEST_F(DetectionSafety, AFileThatTookADetectedFilesNameIsNeitherDeletedNorMovedAndAScanWaitsForTheClean) {
    // A folder every user may write in, as /tmp is.
    fs::create_directories(shared_);
    ASSERT_EQ(::chmod(shared_.c_str(), 01777), 0);
    const std::vector<fs::path> planted = {shared_ / "report.doc", shared_ / "notes.doc"};
    for (const fs::path& file : planted) CorvaneTestSupport::WriteFile(file, Eicar());

    const Service service(installFolder_);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    const CorvaneCommandLineTests::ConsoleRun scan = CommandLine({"--custom", shared_.string()});
    EXPECT_EQ(scan.exitCode, 0) << scan.output;

    Program program;
    ASSERT_TRUE(WaitUntil([&] { return !program.Reports().empty(); }, std::chrono::seconds(120)));
    const std::uint64_t reportId = program.Reports().back().Id;
    const auto detections = program.Detections(reportId);
    ASSERT_EQ(detections.size(), planted.size());
    ASSERT_TRUE(program.WaitForState(State::ThreatsPending));

    // Another scan waits for the threats to be cleaned, and the command line says so instead of succeeding.
    const CorvaneCommandLineTests::ConsoleRun refused = CommandLine({"--full"});
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_EQ(refused.output, "The scan was not started: the threats the last scan found wait to be cleaned\n");
    EXPECT_EQ(program.Reports().size(), 1u) << "no scan ran";

    // The planted files go; another user's clean files of the same names take their place. One detection is to
    // be deleted, the other moved to the quarantine.
    for (const auto& detection : detections)
        program.history.InfectedObjectScanAction(detection.Id,
                                                 StringHelper::ToNarrow(detection.ObjectPath) == planted[0].string()
                                                     ? ScanAction::Delete
                                                     : ScanAction::QuarMoveArch);
    for (const fs::path& file : planted) {
        fs::remove(file);
        CorvaneTestSupport::WriteFile(file, "somebody else's document");
    }
    program.scanner.StartCleaner(reportId, static_cast<std::uint32_t>(::getpid()));
    ASSERT_TRUE(WaitUntil([&] { return program.history.NonProcessedInfectedObjectsCount(reportId) == 0; },
                          std::chrono::seconds(120)));
    ASSERT_TRUE(program.WaitForState(State::Idle));
    for (const fs::path& file : planted) EXPECT_EQ(CorvaneTestSupport::ReadFile(file), "somebody else's document");
    // Never seen clean as the detected file: not recorded Clean.
    for (const auto& detection : program.Detections(reportId))
        EXPECT_EQ(detection.ObjectStatus, ObjectStatus::ScanFailed);
    EXPECT_EQ(program.history.QuarantinedInfectedObjectsCount(reportId), 0u);
    EXPECT_EQ(program.history.DeletedInfectedObjectsCount(reportId), 0u);
}

TEST_F(DetectionSafety, AScanOrACleanKilledHalfWayLeavesAReportTheNextStartLists) {
    // Enough files that a scan is still under way when the test pauses it.
    const OneMarkedEngineWorker engine(folder_.Path());
    fs::create_directories(shared_);
    for (int i = 0; i < 300; ++i)
        CorvaneTestSupport::WriteFile(shared_ / ("eicar-" + std::to_string(i) + ".com"), Eicar());
    for (int i = 0; i < 3000; ++i) CorvaneTestSupport::WriteFile(shared_ / "clean" / (std::to_string(i) + ".txt"), "x");

    std::uint64_t killedScan = 0;
    {
        Service service(installFolder_);
        ASSERT_TRUE(service.Started());
        ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
        Program program;
        program.scanner.ClearScanPaths(ScanType::Custom);
        program.scanner.AddScanPaths(ScanType::Custom, {StringHelper::ToWide(shared_.string())});
        program.scanner.StartScanner(ScanType::Custom, static_cast<std::uint32_t>(::getpid()));
        // Killed once it has recorded detections, its engine held so that it cannot end first.
        ASSERT_TRUE(WaitUntil([this] { return RecordedDetections() >= 10; }, std::chrono::seconds(120)));
        ASSERT_EQ(HoldEngineWorkers(engine.mark, 1), 1u);
        ASSERT_EQ(program.scanner.CurrentState(), State::Scanning);
        EXPECT_TRUE(program.Reports().empty()) << "a running scan's report is not listed";
        service.Kill();
    }
    std::uint64_t reportId = 0;
    {
        Service service(installFolder_);
        ASSERT_TRUE(service.Started());
        ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
        Program program;
        const auto reports = program.Reports();
        ASSERT_EQ(reports.size(), 1u) << "the killed scan's report is listed again";
        killedScan = reports[0].Id;
        EXPECT_FALSE(reports[0].EndTime.empty());
        EXPECT_EQ(reports[0].End, Kernel::ScannerHistoryReport::EndedEarly);
        // It covered at least the files it recorded, never "0 files scanned" beside its detections. (A record the
        // kill cut short after its row was made names no file.)
        const auto detections = program.Detections(killedScan);
        const auto detected = static_cast<std::uint64_t>(std::count_if(
            detections.begin(), detections.end(), [](const auto& detection) { return !detection.ObjectPath.empty(); }));
        EXPECT_GE(detected, 10u);
        EXPECT_GE(reports[0].FilesScanned, detected);
        EXPECT_EQ(program.scanner.CurrentState(), State::Idle);

        // A whole scan, then its clean, paused on its first detection and killed.
        reportId = program.Scan(shared_);
        ASSERT_NE(reportId, killedScan);
        ASSERT_EQ(program.history.NonProcessedInfectedObjectsCount(reportId), 300u);
        program.history.NonProcessedInfectedObjectsScanAction(reportId, ScanAction::QuarMoveArch);
        ASSERT_TRUE(program.StartPausedClean(reportId, engine.mark)) << "the clean was not paused";
        EXPECT_EQ(program.Reports().size(), 1u) << "a report being cleaned is not listed";
        service.Kill();
    }
    {
        Service service(installFolder_);
        ASSERT_TRUE(service.Started());
        ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
        Program program;
        const auto reports = program.Reports();
        ASSERT_EQ(reports.size(), 2u) << "the report whose clean was killed is listed again";
        EXPECT_EQ(reports[1].Id, reportId);
        const std::uint64_t left = program.history.NonProcessedInfectedObjectsCount(reportId);
        EXPECT_GT(left, 0u);
        // What the killed clean left is cleaned now.
        program.scanner.StartCleaner(reportId, static_cast<std::uint32_t>(::getpid()));
        ASSERT_TRUE(WaitUntil([&] { return program.history.NonProcessedInfectedObjectsCount(reportId) == 0; },
                              std::chrono::seconds(120)));
        ASSERT_TRUE(program.WaitForState(State::Idle));
        EXPECT_EQ(program.history.QuarantinedInfectedObjectsCount(reportId), 300u);
        for (int i = 0; i < 300; ++i) EXPECT_FALSE(fs::exists(shared_ / ("eicar-" + std::to_string(i) + ".com")));
    }
}

// The scan history's folder is a small file system that the service alone sees (a mount namespace of its own),
// filled while the service runs: the report of a new scan cannot be written, so no scan starts, nothing is
// announced as done, and the command line tells the user instead of exiting 0.
TEST_F(DetectionSafety, AScanWhoseReportCannotBeWrittenIsRefusedAndTheCommandLineFails) {
    const fs::path history = folder_.Path() / "appdata" / "Tallomir" / "Corvane 11" / "History";
    fs::create_directories(history);
    const CorvaneTestSupport::SmallFileSystem small(history, 256 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    fs::create_directories(shared_);
    CorvaneTestSupport::WriteFile(shared_ / "eicar.com", Eicar());

    const Service service(installFolder_, &small);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    const pid_t pid = ServiceProcess(installFolder_);
    ASSERT_NE(pid, 0);
    // The service's view of the folder, through its own root.
    const fs::path seen = fs::path("/proc") / std::to_string(pid) / "root" / fs::absolute(history).relative_path();
    ASSERT_TRUE(fs::exists(seen / "Scanner.db"));
    EXPECT_FALSE(fs::exists(history / "Scanner.db")) << "the host's folder is not the one written";
    CorvaneTestSupport::SmallFileSystem::FillWholly(seen / "filler", seen);

    const CorvaneCommandLineTests::ConsoleRun scan = CommandLine({"--custom", shared_.string()});
    EXPECT_EQ(scan.exitCode, 4);
    EXPECT_EQ(scan.output,
              "The scan was not started: the scan's report could not be stored: the service's data disk is full\n");
    Program program;
    EXPECT_TRUE(program.WaitForState(State::Idle));
    EXPECT_EQ(program.history.ReportsCount(), 0u);
    EXPECT_TRUE(fs::exists(shared_ / "eicar.com"));
}

// A change an administrator asked for, let through by the PIN lock and not stored for want of space, was answered when
// it was queued: it reaches the administrator's programs as not made, with the reason, and nothing is stored.
TEST_F(DetectionSafety, OnAFullDataFolderAProtectedChangeIsToldFailedToItsRequestersPrograms) {
    const fs::path options = folder_.Path() / "appdata" / "Tallomir" / "Corvane 11" / "Options";
    fs::create_directories(options);
    const CorvaneTestSupport::SmallFileSystem small(options, 1024 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    const Service service(installFolder_, &small);
    ASSERT_TRUE(service.Started());
    const RCF::RcfInitDeinit framework;
    Kernel::RcfClient<Kernel::IRpcIgnoreList> exclusions(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcIgnoreList>()));
    exclusions.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    ASSERT_TRUE(WaitUntil([&] { return exclusions.Initialized(); }));
    const pid_t pid = ServiceProcess(installFolder_);
    ASSERT_NE(pid, 0);
    const fs::path seen = fs::path("/proc") / std::to_string(pid) / "root" / fs::absolute(options).relative_path();
    ASSERT_TRUE(fs::exists(seen / "IgnoreList.db"));

    Received received;
    RCF::ScriptedServant<Kernel::IRpcPinCodeSignal> receiver;
    receiver.on<Kernel::IRpcPinCodeSignal::Method::ProtectedChangeFailed>(
        [&](const std::wstring& method, const std::wstring& reason) {
            received.Add(StringHelper::ToNarrow(method) + ": " + StringHelper::ToNarrow(reason));
        });
    RCF::RcfServer callbacks{RCF::Win32NamedPipeEndpoint()};
    callbacks.bind<Kernel::IRpcPinCodeSignal>(receiver);
    callbacks.start();
    Kernel::RcfClient<Kernel::IRpcPinCode> pin(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcPinCode>()));
    pin.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    RCF::createCallbackConnection(pin, callbacks);
    ASSERT_TRUE(WaitForCallbackRecorded<Kernel::IRpcPinCode>());

    CorvaneTestSupport::SmallFileSystem::FillWholly(seen / "filler", seen);
    exclusions.AddExcludeExtensions({L"full"});
    EXPECT_EQ(received.WaitForStart("AddExcludeExtensions: "),
              "AddExcludeExtensions: the exclusions could not be stored: the service's data disk is full");
    EXPECT_FALSE(exclusions.IsExcludeExtensionExists(L"full"));
}

// The first of the paths that exists (programs Debian keeps in /sbin or /usr/sbin), empty when none does.
fs::path FirstExisting(const std::vector<fs::path>& paths) {
    for (const fs::path& path : paths)
        if (fs::exists(path)) return path;
    return fs::path();
}

// Runs the body in a thread of its own that entered a mount namespace of its own, with a small ext2 file system (no
// birth times: 128-byte inodes) mounted from an image on the folder there. What the body starts (the service among
// it) sees the same mounts; the host's mounts never change. Empty text, or why the machine cannot.
std::string RunWithExt2(const fs::path& image, const fs::path& folder, const std::function<void()>& body) {
    if (::geteuid() != 0) return "a mount needs root";
    const fs::path mke2fs = FirstExisting({"/usr/sbin/mke2fs", "/sbin/mke2fs"});
    const fs::path mount = FirstExisting({"/usr/bin/mount", "/bin/mount"});
    if (mke2fs.empty() || mount.empty()) return "no mke2fs or mount";
    if (ServiceProgramsTestSupport::RunProgram(mke2fs,
                                               {"-q", "-t", "ext2", "-I", "128", "-F", image.string(), "16M"}) != 0)
        return "mke2fs failed";
    fs::create_directories(folder);
    std::string why;
    std::thread inside([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why = "no mount namespace of the test's own";
            return;
        }
        if (ServiceProgramsTestSupport::RunProgram(
                mount, {"-t", "ext2", "-o", "loop,nosuid,nodev", image.string(), folder.string()}) != 0) {
            why = "no loop mount";
            return;
        }
        struct statx probe {};
        if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_BTIME, &probe) != 0 || (probe.stx_mask & STATX_BTIME) != 0) {
            why = "the file system keeps birth times";
            return;
        }
        body();
    });
    inside.join();
    return why;
}

// Every way another file can be at a detected file's path by the time of the clean, by every action: the clean acts
// on what is there now as a detection of its own when it is infected, leaves a clean file alone, and never records
// Clean for something that is not the very file found clean.
TEST_F(DetectionSafety, NoInfectedFileIsRecordedCleanWhateverTookTheDetectedFilesPlace) {
    enum class At { Same, AnotherUsersThenRoots, ChangedByChmod, WrittenAnewAndRenamed, CleanFile, Nothing };
    const std::map<At, std::string> names = {{At::Same, "same"},
                                             {At::AnotherUsersThenRoots, "others-then-roots"},
                                             {At::ChangedByChmod, "chmod"},
                                             {At::WrittenAnewAndRenamed, "rewritten"},
                                             {At::CleanFile, "clean"},
                                             {At::Nothing, "removed"}};
    const std::map<ScanAction::Enum, std::string> actions = {
        {ScanAction::Delete, "delete"}, {ScanAction::QuarMove, "quarmove"}, {ScanAction::Disinfect, "disinfect"}};
    const struct passwd* nobody = ::getpwnam("nobody");
    const fs::path mounted = fs::weakly_canonical(folder_.Path()) / "ext2";
    const std::string why = RunWithExt2(folder_.Path() / "ext2.img", mounted, [&] {
        std::map<std::string, std::pair<At, ScanAction::Enum>> planted;
        for (const auto& [at, name] : names)
            for (const auto& [action, actionName] : actions) {
                const fs::path path = mounted / (name + "-" + actionName + ".com");
                CorvaneTestSupport::WriteFile(path, Eicar());
                if (at == At::AnotherUsersThenRoots && nobody) {
                    ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
                }
                planted[path.string()] = {at, action};
            }

        const Service service(installFolder_);
        ASSERT_TRUE(service.Started());
        ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
        Program program;
        const std::uint64_t reportId = program.Scan(mounted);
        ASSERT_TRUE(program.WaitForState(State::ThreatsPending));
        const auto detections = program.Detections(reportId);
        ASSERT_EQ(detections.size(), planted.size());
        for (const auto& detection : detections)
            program.history.InfectedObjectScanAction(detection.Id,
                                                     planted.at(StringHelper::ToNarrow(detection.ObjectPath)).second);

        // Change times count in whole seconds here: the chmod must come in a later one than the scan saw.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        for (const auto& [file, row] : planted) {
            const fs::path path = file;
            switch (row.first) {
                case At::Same:
                    break;
                case At::AnotherUsersThenRoots:
                    fs::remove(path);
                    CorvaneTestSupport::WriteFile(path, Eicar());
                    break;
                case At::ChangedByChmod:
                    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
                    break;
                case At::WrittenAnewAndRenamed:
                    CorvaneTestSupport::WriteFile(path.string() + ".new", Eicar());
                    fs::rename(path.string() + ".new", path);
                    break;
                case At::CleanFile:
                    fs::remove(path);
                    CorvaneTestSupport::WriteFile(path, "somebody else's document");
                    break;
                case At::Nothing:
                    fs::remove(path);
                    break;
            }
        }

        program.scanner.StartCleaner(reportId, static_cast<std::uint32_t>(::getpid()));
        // What an action cannot be carried out on (the engine never disinfects) stays to be cleaned: the four
        // infected files whose action is Disinfect.
        ASSERT_TRUE(WaitUntil([&] { return program.history.NonProcessedInfectedObjectsCount(reportId) == 4; },
                              std::chrono::seconds(120)));
        ASSERT_TRUE(program.WaitForState(State::ThreatsPending)) << "infected files are left";

        for (const auto& detection : program.Detections(reportId)) {
            const std::string file = StringHelper::ToNarrow(detection.ObjectPath);
            const auto [at, action] = planted.at(file);
            SCOPED_TRACE(file);
            EXPECT_NE(detection.ObjectStatus, ObjectStatus::Clean);
            if (at == At::CleanFile) {
                EXPECT_EQ(detection.ObjectStatus, ObjectStatus::ScanFailed);
                EXPECT_EQ(CorvaneTestSupport::ReadFile(file), "somebody else's document");
            } else if (at == At::Nothing) {
                EXPECT_EQ(detection.ObjectStatus, ObjectStatus::ScanFailed);
                EXPECT_FALSE(fs::exists(file));
            } else if (action == ScanAction::Disinfect) {
                EXPECT_EQ(detection.ObjectStatus, ObjectStatus::Infected) << "left in place, and recorded as such";
                EXPECT_TRUE(fs::exists(file));
            } else {
                EXPECT_EQ(detection.ObjectStatus,
                          action == ScanAction::Delete ? ObjectStatus::Deleted : ObjectStatus::Moved);
                EXPECT_FALSE(fs::exists(file));
            }
        }
        EXPECT_EQ(program.history.QuarantinedInfectedObjectsCount(reportId), 4u);
        EXPECT_EQ(program.history.DeletedInfectedObjectsCount(reportId), 4u);
        // Every file but the same one and the removed one was looked at as the other file it is now: the chmod too,
        // whose change time alone told it apart.
        std::map<std::string, std::size_t> changed;
        for (const std::wstring& message : ServiceProgramsTestSupport::Messages(
                 ServiceProgramsTestSupport::ReadProgramLog("CorvaneService", ServiceProcess(installFolder_)))) {
            const std::wstring mark = L"Object changed since the scan. Scanned again. Path: ";
            if (message.rfind(mark, 0) == 0) ++changed[StringHelper::ToNarrow(message.substr(mark.size()))];
        }
        for (const auto& [file, row] : planted)
            EXPECT_EQ(changed[file], row.first == At::Same || row.first == At::Nothing ? 0u : 1u) << file;
    });
    if (!why.empty()) GTEST_SKIP() << why;
}

// A pause asked while the engine's one scanning process is busy with a scanning thread's files: that thread pauses
// in the engine's callback and keeps the process, so every other thread waits for it inside an engine call and
// comes to no pause of its own. The scan is told paused all the same, and once resumed it scans every file.
TEST_F(DetectionSafety, APauseWhileTheOthersWaitForTheEnginesOneProcessIsToldAndTheScanGoesOnWhole) {
    const fs::path roots = shared_ / "root";
    constexpr int Files = 3000;
    for (int i = 0; i < Files; ++i)
        CorvaneTestSupport::WriteFile(roots / ("eicar-" + std::to_string(i) + ".com"), Eicar());
    const OneMarkedEngineWorker engine(folder_.Path());
    const Service service(installFolder_);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    Program program;

    program.StartCustom(roots);
    // The process is held from its first files on (the scan's files far outlast a poll's period), so the scanning
    // threads gather in engine calls behind it, and the pause reaches the files it holds.
    ASSERT_EQ(HoldEngineWorkers(engine.mark, 1), 1u) << "the scan ran no engine process";
    program.scanner.PauseScanner();
    ReleaseEngineWorkers(engine.mark);
    EXPECT_TRUE(
        WaitUntil([&] { return program.scanner.CurrentState() == State::ScanPaused; }, std::chrono::seconds(30)))
        << "the pause was never told: the state is " << program.scanner.CurrentState();
    program.scanner.ResumeScanner();
    ASSERT_TRUE(WaitUntil([&] { return program.Reports().size() == 1; }, std::chrono::seconds(120)));
    EXPECT_EQ(program.history.NonProcessedInfectedObjectsCount(program.Reports().back().Id),
              static_cast<std::uint64_t>(Files))
        << "the whole scan ran";
}

// `nobody` scans its own test file and leaves it uncleaned: root's scans (and the scheduler's) start anyway and
// report, `nobody`'s own next scan is refused with the reason, and root cleans nobody's report. Stopping, pausing or
// resuming root's scan or clean is refused to `nobody` (13) while the run goes on; `nobody`'s own run is theirs.
TEST_F(DetectionSafety, OneUsersWaitingThreatsHoldOnlyTheirOwnScansAndOnlyTheOwnerStopsARun) {
    const fs::path commandLine = InstallRoot / InstallFolderName / "CorvaneCommandLine";
    if (!NobodyMayRun(TestClient) || !NobodyMayRun(commandLine))
        GTEST_SKIP() << "needs root and a user nobody who can run " << TestClient;
    const fs::path nobodys = shared_ / "nobody";
    const fs::path roots = shared_ / "root";
    const fs::path clean = shared_ / "clean";
    CorvaneTestSupport::WriteFile(nobodys / "eicar.com", Eicar());
    for (int i = 0; i < 300; ++i)
        CorvaneTestSupport::WriteFile(roots / ("eicar-" + std::to_string(i) + ".com"), Eicar());
    CorvaneTestSupport::WriteFile(clean / "readme.txt", "nothing");
    const auto asNobody = [](std::vector<std::string> words, std::string* output = nullptr) {
        words.insert(words.begin(), TestClient);
        return RunProgramAsNobody(words, output);
    };
    const auto nobodysState = [&] {
        std::string output;
        EXPECT_EQ(asNobody({"scan", "CurrentState"}, &output), 0);
        return output;
    };

    const OneMarkedEngineWorker engine(folder_.Path());
    const Service service(installFolder_);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    Program program;

    ASSERT_EQ(asNobody({"scan", "Custom", nobodys.string()}), 0);
    ASSERT_TRUE(WaitUntil([&] { return program.Reports().size() == 1; }, std::chrono::seconds(120)));
    const std::uint64_t nobodysReport = program.Reports().back().Id;
    ASSERT_TRUE(WaitUntil([&] { return nobodysState() == "3\n"; }));

    // Root's scans start and report, whoever's threats wait.
    const CorvaneCommandLineTests::ConsoleRun custom = CommandLine({"--custom", clean.string()});
    EXPECT_EQ(custom.exitCode, 0) << custom.output;
    ASSERT_TRUE(WaitUntil([&] { return program.Reports().size() == 2; }, std::chrono::seconds(120)));
    program.scanner.ClearScanPaths(ScanType::Quick);
    program.scanner.AddScanPaths(ScanType::Quick, {StringHelper::ToWide(clean.string())});
    const CorvaneCommandLineTests::ConsoleRun quick = CommandLine({"--quick"});
    EXPECT_EQ(quick.exitCode, 0) << quick.output;
    ASSERT_TRUE(WaitUntil([&] { return program.Reports().size() == 3; }, std::chrono::seconds(120)));
    ASSERT_TRUE(program.WaitForState(State::Idle)) << "root's newest report holds nothing";

    // Nobody's own next scan waits for their threats, and their summary still shows their report.
    EXPECT_EQ(RunProgramAsNobody({commandLine.string(), "--custom", nobodys.string()}), 4);
    std::string last;
    EXPECT_EQ(asNobody({"scan", "LastReportId"}, &last), 0);
    EXPECT_EQ(last, std::to_string(nobodysReport) + "\n");
    EXPECT_EQ(nobodysState(), "3\n");

    // Root's scan, held: nobody can neither stop nor resume it.
    program.scanner.ClearScanPaths(ScanType::Custom);
    program.scanner.AddScanPaths(ScanType::Custom, {StringHelper::ToWide(roots.string())});
    program.scanner.StartScanner(ScanType::Custom, static_cast<std::uint32_t>(::getpid()));
    program.scanner.PauseScanner();
    ASSERT_TRUE(program.WaitForState(State::ScanPaused));
    for (const char* operation : {"StopScanner", "ResumeScanner", "PauseScanner"})
        EXPECT_EQ(asNobody({"scan", operation}), RCF::RcfError_AccessDenied) << operation;
    EXPECT_EQ(program.scanner.CurrentState(), State::ScanPaused);
    program.scanner.ResumeScanner();
    ASSERT_TRUE(WaitUntil([&] { return program.Reports().size() == 4; }, std::chrono::seconds(120)));
    const std::uint64_t rootsReport = program.Reports().back().Id;
    ASSERT_EQ(program.history.NonProcessedInfectedObjectsCount(rootsReport), 300u) << "the whole scan ran";

    // Root's clean, held the same way: it goes on to its end, only when root resumes it.
    program.history.NonProcessedInfectedObjectsScanAction(rootsReport, ScanAction::Delete);
    ASSERT_TRUE(program.StartPausedClean(rootsReport, engine.mark)) << "the clean was not paused";
    for (const char* operation : {"StopCleaner", "ResumeCleaner", "PauseCleaner"})
        EXPECT_EQ(asNobody({"scan", operation}), RCF::RcfError_AccessDenied) << operation;
    EXPECT_EQ(program.scanner.CurrentState(), State::CleanPaused);
    program.scanner.ResumeCleaner();
    ASSERT_TRUE(WaitUntil([&] { return program.history.NonProcessedInfectedObjectsCount(rootsReport) == 0; },
                          std::chrono::seconds(120)));
    EXPECT_EQ(program.history.DeletedInfectedObjectsCount(rootsReport), 300u);
    // Its last detection is done a moment before the clean itself is: one clean runs at a time.
    ASSERT_TRUE(program.WaitForState(State::Idle));

    // Root cleans nobody's waiting report, and nobody's scans start again.
    program.history.NonProcessedInfectedObjectsScanAction(nobodysReport, ScanAction::Delete);
    program.scanner.StartCleaner(nobodysReport, static_cast<std::uint32_t>(::getpid()));
    ASSERT_TRUE(WaitUntil([&] { return program.history.NonProcessedInfectedObjectsCount(nobodysReport) == 0; },
                          std::chrono::seconds(120)));
    EXPECT_FALSE(fs::exists(nobodys / "eicar.com"));
    ASSERT_TRUE(WaitUntil([&] { return nobodysState() == "0\n"; }));

    // Nobody's own run is theirs to pause, resume and stop.
    for (int i = 0; i < 300; ++i) CorvaneTestSupport::WriteFile(nobodys / (std::to_string(i) + ".txt"), "x");
    ASSERT_EQ(asNobody({"scan", "Custom", nobodys.string()}), 0);
    for (const char* operation : {"PauseScanner", "ResumeScanner", "StopScanner"})
        EXPECT_EQ(asNobody({"scan", operation}), 0) << operation;
    ASSERT_TRUE(WaitUntil([&] { return nobodysState() == "0\n"; }, std::chrono::seconds(120)));
}

// Restores as `nobody` through the service: a record of root's file is refused (13) and kept, whether nobody could
// have read the file (a 0644 one in a 0755 folder) or not (below a folder closed to nobody), and nothing is
// written; an unknown record and a destination nobody may not write (/etc) answer a clear error (38); nobody's own
// record goes back to nobody's folder; nobody in the administrators' group restores root's readable one, and root
// has the other refused one back where it was.
TEST_F(DetectionSafety, ARestoreIsRefusedOnTheCallWhenItCouldNotHappen) {
    if (!NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run " << TestClient;
    // A group nobody is not in names the administrators; the control joins it.
    const CorvaneTestSupport::ScopedEnvironment administratorGroup = RootsGroupAdministers();
    const fs::path scanned = shared_ / "scanned";
    const fs::path secret = scanned / "priv" / "inner" / "secret-eicar.com";
    const fs::path readable = scanned / "public" / "readable-eicar.com";
    const fs::path roots = scanned / "public" / "roots-eicar.com";
    for (const fs::path& file : {secret, readable, roots}) {
        CorvaneTestSupport::WriteFile(file, Eicar());
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    }
    // A record is the user's whose file was quarantined.
    const struct passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(::chown(readable.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod(secret.parent_path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((scanned / "priv").c_str(), 0700), 0);
    const fs::path open = shared_ / "open";
    fs::create_directories(open);
    ASSERT_EQ(::chmod(open.c_str(), 01777), 0);

    const Service service(installFolder_);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    Program program;
    const std::uint64_t reportId = program.Scan(scanned);
    ASSERT_TRUE(program.WaitForState(State::ThreatsPending));
    program.history.NonProcessedInfectedObjectsScanAction(reportId, ScanAction::QuarMove);
    program.scanner.StartCleaner(reportId, static_cast<std::uint32_t>(::getpid()));
    ASSERT_TRUE(WaitUntil([&] { return program.history.QuarantinedInfectedObjectsCount(reportId) == 3; },
                          std::chrono::seconds(120)));
    Kernel::RcfClient<Kernel::IRpcQuarantine> quarantine(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcQuarantine>()));
    quarantine.Identify(static_cast<std::uint32_t>(::getpid()), L"DetectionSafetyTest");
    const auto recordOf = [&](const fs::path& file) {
        std::vector<Kernel::QuarantineRecord> records;
        quarantine.QueryRecords(0, 100, records);
        for (const auto& record : records)
            if (StringHelper::ToNarrow(record.Path) == file.string()) return StringHelper::ToNarrow(record.Id);
        return std::string();
    };
    const std::string secretId = recordOf(secret);
    const std::string readableId = recordOf(readable);
    const std::string rootsId = recordOf(roots);
    ASSERT_FALSE(secretId.empty());
    ASSERT_FALSE(readableId.empty());
    ASSERT_FALSE(rootsId.empty());

    const auto restore = [](const std::string& record, const fs::path& destination,
                            const std::vector<gid_t>& groups = {}) {
        return RunProgramAsNobody({TestClient, "restore", record, destination.string()}, nullptr, groups);
    };
    EXPECT_EQ(restore(secretId, open / "copy.com"), RCF::RcfError_AccessDenied);
    EXPECT_EQ(restore(rootsId, open / "roots.com"), RCF::RcfError_AccessDenied);
    // One pair refused refuses the request whole.
    EXPECT_EQ(RunProgramAsNobody({TestClient, "restore", readableId, (open / "readable.com").string(), rootsId,
                                  (open / "roots.com").string()}),
              RCF::RcfError_AccessDenied);
    EXPECT_EQ(recordOf(roots), rootsId) << "root's record stays";
    EXPECT_EQ(restore("00000000-0000-4000-8000-000000000000", open / "unknown.com"), RCF::RcfError_UserException);
    EXPECT_EQ(restore("not-an-id", open / "unknown.com"), RCF::RcfError_UserException);
    EXPECT_EQ(restore(readableId, "/etc/corvane-restore-test.com"), RCF::RcfError_UserException);
    EXPECT_TRUE(fs::is_empty(open)) << "nothing written";
    EXPECT_FALSE(fs::exists("/etc/corvane-restore-test.com"));
    EXPECT_EQ(recordOf(secret), secretId) << "the refused record stays";

    EXPECT_EQ(restore(readableId, open / "readable.com"), 0);
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(open / "readable.com"); }, std::chrono::seconds(60)));
    // The control: nobody in the administrators' group restores root's record. The quarantine's worker may still
    // be busy with the restore before: a request that meets it busy is dropped, so it is asked again.
    EXPECT_TRUE(WaitUntil(
        [&] {
            if (fs::exists(open / "roots.com")) return true;
            if (!recordOf(roots).empty()) restore(rootsId, open / "roots.com", {0});
            return WaitUntil([&] { return fs::exists(open / "roots.com"); }, std::chrono::seconds(2));
        },
        std::chrono::seconds(60)));
    EXPECT_TRUE(WaitUntil([&] { return recordOf(roots).empty(); }, std::chrono::seconds(60)));
    // Root, an administrator, has the refused one back where it was. The quarantine's worker may still be finishing
    // nobody's restore: a request that meets it busy is dropped ("Quarantine busy") and the record stays listed, so
    // it is asked again while the record is there, as a program would.
    EXPECT_TRUE(WaitUntil(
        [&] {
            if (fs::exists(secret)) return true;
            try {
                if (!recordOf(secret).empty())
                    quarantine.RestoreRecords({{StringHelper::ToWide(secretId), std::wstring()}});
            } catch (const RCF::RemoteException&) {
                // The file came back between the look and the request: it exists now.
            }
            return WaitUntil([&] { return fs::exists(secret); }, std::chrono::seconds(2));
        },
        std::chrono::seconds(60)));
}

// Scans and cleans that `nobody` asks for act with nobody's own access. Root's test files: a 0600 one in a 0700
// folder, a 0600 one named directly, a 0644 one in a folder nobody may list but not search; none of them is named
// to nobody (report, detections, callbacks, the list of reports), each counts as not readable by the caller, also
// when nobody hangs up as soon as the scan has started. Nobody may not clean root's report (13), and in nobody's
// own report of root's readable files neither a delete nor a move to the quarantine takes a file nobody may not
// remove. The control: the same user with the administrators' group gets root's files scanned, deleted and moved.
TEST_F(DetectionSafety, ScansAndCleansForAUserActWithThatUsersOwnAccess) {
    if (!NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run " << TestClient;
    // A group nobody is not in names the administrators; the control joins it.
    const CorvaneTestSupport::ScopedEnvironment administratorGroup = RootsGroupAdministers();
    const fs::path closed = shared_ / "rootonly";
    const fs::path inClosed = closed / "payroll-2026.com";
    const fs::path byName = shared_ / "open" / "salary-2026.com";
    const fs::path unsearchable = shared_ / "listonly";
    const fs::path inUnsearchable = unsearchable / "ledger-2026.com";
    const fs::path readable = shared_ / "readable";
    const fs::path toDelete = readable / "notice-delete.com";
    const fs::path toMove = readable / "notice-move.com";
    for (const fs::path& file : {inClosed, byName, inUnsearchable, toDelete, toMove})
        CorvaneTestSupport::WriteFile(file, Eicar());
    for (const auto& [path, mode] : std::vector<std::pair<fs::path, mode_t>>{{inClosed, 0600},
                                                                             {closed, 0700},
                                                                             {byName, 0600},
                                                                             {byName.parent_path(), 0755},
                                                                             {inUnsearchable, 0644},
                                                                             {unsearchable, 0744},
                                                                             {toDelete, 0644},
                                                                             {toMove, 0644},
                                                                             {readable, 0755}})
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    const std::vector<std::string> secrets = {"payroll-2026", "salary-2026", "ledger-2026"};

    const auto asNobody = [](std::vector<std::string> words, std::string* output = nullptr,
                             const std::vector<gid_t>& groups = {}) {
        words.insert(words.begin(), TestClient);
        return RunProgramAsNobody(words, output, groups);
    };
    const auto asAdministrator = [&](std::vector<std::string> words, std::string* output = nullptr) {
        return asNobody(std::move(words), output, {0});
    };
    const std::string contextMenu = std::to_string(static_cast<int>(ScanType::ContextMenu));
    const std::string custom = std::to_string(static_cast<int>(ScanType::Custom));

    const Service service(installFolder_);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    Program program;

    // Nobody's scans, watched: nothing of root's is named, and each object is counted once. A path nobody asked for
    // and may not open at all is no scan: it is turned down, saying so, and names only what nobody asked for.
    for (const auto& [type, path] : std::vector<std::pair<std::string, fs::path>>{{contextMenu, closed},
                                                                                  {custom, closed},
                                                                                  {contextMenu, byName},
                                                                                  {custom, unsearchable},
                                                                                  {contextMenu, inUnsearchable}}) {
        std::string output;
        const int answered = asNobody({"scan", "Watch", type, path.string()}, &output);
        if (path == unsearchable) {
            ASSERT_EQ(answered, 0) << path;
            EXPECT_THAT(output, ::testing::HasSubstr(" not readable 1\n")) << path << "\n" << output;
        } else {
            EXPECT_EQ(answered, 38) << path << "\n" << output;
        }
        EXPECT_THAT(output, ::testing::Not(::testing::HasSubstr("detection "))) << output;
        EXPECT_THAT(output, ::testing::Not(::testing::HasSubstr("threat detected"))) << output;
        for (const std::string& secret : secrets) EXPECT_THAT(output, ::testing::Not(::testing::HasSubstr(secret)));
    }
    // The suite's own programs, run by nobody: the file manager's scan action and the command line.
    const fs::path shellExtension = installFolder_ / "CorvaneShellExtension";
    const fs::path commandLine = installFolder_ / "CorvaneCommandLine";
    // A path nobody may not open is turned down (exit 4), and no report is made of it.
    for (const auto& [program_, arguments] : std::vector<std::pair<fs::path, std::vector<std::string>>>{
             {shellExtension, {"--scan", closed.string()}}, {commandLine, {"--custom", byName.string()}}}) {
        if (!NobodyMayRun(program_)) continue;
        const std::size_t reports = program.Reports().size();
        std::vector<std::string> words{program_.string()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        EXPECT_EQ(RunProgramAsNobody(words), 4) << program_;
        EXPECT_EQ(program.Reports().size(), reports) << program_;
    }
    // Nobody hangs up as soon as the scan has started: the scan goes on with nobody's access all the same.
    const std::size_t before = program.Reports().size();
    ASSERT_EQ(asNobody({"scan", "Custom", unsearchable.string()}), 0);
    ASSERT_TRUE(WaitUntil([&] { return program.Reports().size() > before; }, std::chrono::seconds(120)));
    const Kernel::ScannerHistoryReport hungUp = program.Reports().back();
    EXPECT_EQ(hungUp.NotReadableByCaller, 1u);
    EXPECT_TRUE(program.Detections(hungUp.Id).empty());
    for (const Kernel::ScannerHistoryReport& report : program.Reports())
        EXPECT_TRUE(program.Detections(report.Id).empty()) << "nothing of nobody's scans is listed";
    for (const fs::path& file : {inClosed, byName, inUnsearchable}) EXPECT_TRUE(fs::exists(file)) << file;

    // Root's own scan finds the file; nobody may not clean root's report, whatever action it chose.
    const std::uint64_t rootsReport = program.Scan(closed);
    ASSERT_EQ(program.Detections(rootsReport).size(), 1u);
    EXPECT_EQ(program.Reports().back().NotReadableByCaller, 0u) << "an administrator's scan counts nothing";
    EXPECT_EQ(asNobody({"report-scan-action", std::to_string(rootsReport),
                        std::to_string(static_cast<int>(ScanAction::Delete))}),
              RCF::RcfError_AccessDenied);
    EXPECT_EQ(asNobody({"scan", "Clean", std::to_string(rootsReport)}), RCF::RcfError_AccessDenied);
    EXPECT_TRUE(fs::exists(inClosed));
    EXPECT_EQ(program.history.NonProcessedInfectedObjectsCount(rootsReport), 1u);

    // Nobody's own report of root's files that nobody may read: neither the delete nor the move takes them.
    ASSERT_EQ(asNobody({"scan", "Custom", readable.string()}), 0);
    ASSERT_TRUE(WaitUntil([&] { return program.Reports().back().Id > rootsReport; }, std::chrono::seconds(120)));
    const std::uint64_t nobodysReport = program.Reports().back().Id;
    ASSERT_TRUE(WaitUntil([&] { return program.Detections(nobodysReport).size() == 2; }, std::chrono::seconds(120)));
    for (const auto& detection : program.Detections(nobodysReport))
        ASSERT_EQ(
            asNobody({"scan-action", std::to_string(detection.Id),
                      std::to_string(static_cast<int>(StringHelper::ToNarrow(detection.ObjectPath) == toDelete.string()
                                                          ? ScanAction::Delete
                                                          : ScanAction::QuarMoveArch))}),
            0);
    ASSERT_EQ(asNobody({"scan", "Clean", std::to_string(nobodysReport)}), 0);
    ASSERT_TRUE(WaitUntil([&] { return program.history.NonProcessedInfectedObjectsCount(nobodysReport) == 0; },
                          std::chrono::seconds(120)));
    EXPECT_TRUE(fs::exists(toDelete));
    EXPECT_TRUE(fs::exists(toMove));
    for (const auto& detection : program.Detections(nobodysReport))
        EXPECT_EQ(detection.ObjectStatus, ObjectStatus::ScanFailed) << StringHelper::ToNarrow(detection.ObjectPath);
    Kernel::RcfClient<Kernel::IRpcQuarantine> quarantine(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcQuarantine>()));
    quarantine.Identify(static_cast<std::uint32_t>(::getpid()), L"DetectionSafetyTest");
    const auto quarantined = [&] {
        std::vector<Kernel::QuarantineRecord> records;
        quarantine.QueryRecords(0, 100, records);
        return records.size();
    };
    EXPECT_EQ(quarantined(), 0u);

    // The control: the same user, as a member of the administrators' group, chooses the action on root's report,
    // and scans and cleans as the service.
    EXPECT_EQ(asAdministrator({"report-scan-action", std::to_string(rootsReport),
                               std::to_string(static_cast<int>(ScanAction::Delete))}),
              0);
    EXPECT_EQ(asAdministrator({"scan", "Clean", std::to_string(rootsReport)}), 0);
    ASSERT_TRUE(WaitUntil([&] { return program.history.NonProcessedInfectedObjectsCount(rootsReport) == 0; },
                          std::chrono::seconds(120)));
    EXPECT_FALSE(fs::exists(inClosed)) << "deleted";
    std::string output;
    ASSERT_EQ(asAdministrator({"scan", "Watch", contextMenu, byName.string()}, &output), 0);
    EXPECT_THAT(output, ::testing::HasSubstr("detection " + byName.string())) << output;
    EXPECT_THAT(output, ::testing::HasSubstr(" not readable 0\n")) << output;
    const std::uint64_t administratorsReport = program.Reports().back().Id;
    ASSERT_EQ(asAdministrator({"scan", "Clean", std::to_string(administratorsReport)}), 0);
    ASSERT_TRUE(WaitUntil([&] { return program.history.NonProcessedInfectedObjectsCount(administratorsReport) == 0; },
                          std::chrono::seconds(120)));
    EXPECT_FALSE(fs::exists(byName)) << "moved to the quarantine";
    EXPECT_EQ(quarantined(), 1u);
}

// The actions on a report's detections are the report owner's to choose: root scans four test files and chooses
// the move to the quarantine; nobody's choices (each action on each detection, and one for the whole report) are
// refused (13) and change nothing, so root's clean quarantines all four. The control: nobody in the
// administrators' group changes the action on root's next report.
TEST_F(DetectionSafety, OnlyTheReportsOwnerChoosesTheActionsOnItsDetections) {
    if (!NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run " << TestClient;
    // A group nobody is not in names the administrators; the control joins it.
    const CorvaneTestSupport::ScopedEnvironment administratorGroup = RootsGroupAdministers();
    const fs::path folder = shared_ / "roots";
    for (int i = 0; i < 4; ++i) {
        const fs::path file = folder / ("eicar-" + std::to_string(i) + ".com");
        CorvaneTestSupport::WriteFile(file, Eicar());
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const auto asNobody = [](std::vector<std::string> words, const std::vector<gid_t>& groups = {}) {
        words.insert(words.begin(), TestClient);
        return RunProgramAsNobody(words, nullptr, groups);
    };
    const auto number = [](ScanAction::Enum action) { return std::to_string(static_cast<int>(action)); };

    const Service service(installFolder_);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    Program program;
    const std::uint64_t reportId = program.Scan(folder);
    ASSERT_TRUE(program.WaitForState(State::ThreatsPending));
    ASSERT_EQ(program.Detections(reportId).size(), 4u);
    program.history.NonProcessedInfectedObjectsScanAction(reportId, ScanAction::QuarMove);

    for (const auto& detection : program.Detections(reportId))
        for (const ScanAction::Enum action :
             {ScanAction::Delete, ScanAction::QuarCopy, ScanAction::Abort, ScanAction::Disinfect, ScanAction::None})
            EXPECT_EQ(asNobody({"scan-action", std::to_string(detection.Id), number(action)}),
                      RCF::RcfError_AccessDenied)
                << action;
    for (const ScanAction::Enum action : {ScanAction::Delete, ScanAction::Skip})
        EXPECT_EQ(asNobody({"report-scan-action", std::to_string(reportId), number(action)}),
                  RCF::RcfError_AccessDenied);
    for (const auto& detection : program.Detections(reportId))
        EXPECT_EQ(detection.ScanAction, ScanAction::QuarMove) << StringHelper::ToNarrow(detection.ObjectPath);

    program.scanner.StartCleaner(reportId, static_cast<std::uint32_t>(::getpid()));
    ASSERT_TRUE(WaitUntil([&] { return program.history.NonProcessedInfectedObjectsCount(reportId) == 0; },
                          std::chrono::seconds(120)));
    EXPECT_EQ(program.history.QuarantinedInfectedObjectsCount(reportId), 4u) << "root's choice held";
    EXPECT_EQ(program.history.DeletedInfectedObjectsCount(reportId), 0u);

    // The control: an administrator's program changes root's choice.
    const fs::path another = folder / "eicar-again.com";
    CorvaneTestSupport::WriteFile(another, Eicar());
    ASSERT_TRUE(program.WaitForState(State::Idle));
    const std::uint64_t secondReport = program.Scan(another);
    ASSERT_EQ(program.Detections(secondReport).size(), 1u);
    const std::uint64_t detection = program.Detections(secondReport).front().Id;
    EXPECT_EQ(asNobody({"scan-action", std::to_string(detection), number(ScanAction::Delete)}, {0}), 0);
    EXPECT_EQ(program.Detections(secondReport).front().ScanAction, ScanAction::Delete);
    EXPECT_EQ(asNobody({"report-scan-action", std::to_string(secondReport), number(ScanAction::QuarCopy)}, {0}), 0);
    EXPECT_EQ(program.Detections(secondReport).front().ScanAction, ScanAction::QuarCopy);
}

// The custom list and switches are each user's own. While nobody keeps clearing and filling its custom list (a
// decoy of its own and another user's closed folder) and switching archives off, root's command-line scans of
// its folder each find root's test file, and root's switch stays on; each user's program lists only its own paths
// and hears only of its own list's changes. Nobody's own scan then reads nobody's list alone, with nobody's access
// and nobody's switches (an archive holding a test file is not opened), and root's next one with root's (it is).
TEST_F(DetectionSafety, EachUsersCustomScanReadsItsOwnListAndSwitches) {
    if (!NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run " << TestClient;
    const struct passwd* account = ::getpwnam("nobody");
    ASSERT_NE(account, nullptr);
    const fs::path roots = shared_ / "roots-work";
    const fs::path rootsFile = roots / "roots-threat.com";
    const fs::path closed = shared_ / "another-users";
    const fs::path nobodys = shared_ / "nobodys-decoy";
    CorvaneTestSupport::WriteFile(rootsFile, Eicar());
    CorvaneTestSupport::WriteFile(closed / "closed-threat.com", Eicar());
    CorvaneTestSupport::WriteFile(nobodys / "nobodys-threat.com", Eicar());
    const std::string archive = CorvaneTestSupport::ZipArchive({{"inner.com", Eicar()}});
    CorvaneTestSupport::WriteFile(nobodys / "nobodys-archive.zip", archive);
    const fs::path rootsArchives = shared_ / "roots-archives";
    CorvaneTestSupport::WriteFile(rootsArchives / "roots-archive.zip", archive);
    ASSERT_EQ(::chmod(roots.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(closed.c_str(), 0700), 0);
    for (const fs::path& path : {nobodys, nobodys / "nobodys-threat.com", nobodys / "nobodys-archive.zip"})
        ASSERT_EQ(::chown(path.c_str(), account->pw_uid, account->pw_gid), 0);
    const std::string custom = std::to_string(static_cast<int>(ScanType::Custom));
    const auto asNobody = [](std::vector<std::string> words, std::string* output = nullptr) {
        words.insert(words.begin(), TestClient);
        return RunProgramAsNobody(words, output);
    };

    const Service service(installFolder_);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    Program program;
    program.scanner.ScanArchives(ScanType::Custom, true);
    std::optional<NobodyProgram> listener(std::in_place, TestClient.c_str(),
                                          std::vector<std::string>{"scanner-listen"});
    ASSERT_TRUE(listener->received.WaitFor("ready"));

    std::atomic<bool> done{false};
    std::atomic<int> rounds{0};
    std::thread decoy([&] {
        while (!done) {
            asNobody({"scan-paths", custom, "Clear"});
            asNobody({"scan-paths", custom, "Add", nobodys.string()});
            asNobody({"scan-paths", custom, "Add", closed.string()});
            asNobody({"scan-option", custom, "ScanArchives", "0"});
            ++rounds;
        }
    });
    for (int scan = 0; scan < 3; ++scan) {
        const std::size_t before = program.Reports().size();
        const CorvaneCommandLineTests::ConsoleRun run = CommandLine({"--custom", roots.string()});
        EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
        ASSERT_TRUE(WaitUntil([&] { return program.Reports().size() > before; }, std::chrono::seconds(120)));
        const std::uint64_t reportId = program.Reports().back().Id;
        const auto detections = program.Detections(reportId);
        ASSERT_EQ(detections.size(), 1u) << "scan " << scan;
        EXPECT_EQ(StringHelper::ToNarrow(detections.front().ObjectPath), rootsFile.string());
        EXPECT_TRUE(program.scanner.ScanArchives(ScanType::Custom));
        program.history.NonProcessedInfectedObjectsScanAction(reportId, ScanAction::Delete);
        program.scanner.StartCleaner(reportId, static_cast<std::uint32_t>(::getpid()));
        ASSERT_TRUE(program.WaitForState(State::Idle));
        CorvaneTestSupport::WriteFile(rootsFile, Eicar());
    }
    ASSERT_TRUE(WaitUntil([&] { return rounds > 0; }, std::chrono::seconds(60)));
    done = true;
    decoy.join();

    // Each user's program lists its own paths.
    std::vector<CorvaneScanner::ScanPath> rootsPaths;
    program.scanner.QueryScanPaths(ScanType::Custom, 0, 100, rootsPaths);
    ASSERT_EQ(rootsPaths.size(), 1u);
    EXPECT_EQ(StringHelper::ToNarrow(rootsPaths.front().Path), roots.string());
    EXPECT_EQ(program.scanner.ScanPathsCount(ScanType::Custom), 1u);
    std::string shown;
    ASSERT_EQ(asNobody({"scan-paths", custom, "Query"}, &shown), 0);
    EXPECT_THAT(shown, ::testing::HasSubstr("|" + nobodys.string() + "\n"));
    EXPECT_THAT(shown, ::testing::HasSubstr("|" + closed.string() + "\n"));
    EXPECT_THAT(shown, ::testing::Not(::testing::HasSubstr(roots.string())));
    EXPECT_THAT(shown, ::testing::HasSubstr("count 2\n"));
    // Nobody deleting root's path by its id changes nothing of root's.
    EXPECT_EQ(asNobody({"scan-paths", custom, "Delete", std::to_string(rootsPaths.front().Id)}), 0);
    EXPECT_EQ(program.scanner.ScanPathsCount(ScanType::Custom), 1u);
    ASSERT_EQ(asNobody({"scan-option", custom, "ScanArchives"}, &shown), 0);
    EXPECT_EQ(shown, "0\n");
    EXPECT_TRUE(program.scanner.ScanArchives(ScanType::Custom));

    // Nobody's own scan of its list as it is: its decoy's threat, and root's closed folder told as not readable (the
    // path nobody gave), nothing in it named.
    const std::size_t before = program.Reports().size();
    ASSERT_EQ(asNobody({"scan", "Start", custom}), 0);
    ASSERT_TRUE(WaitUntil([&] { return program.Reports().size() > before; }, std::chrono::seconds(120)));
    const Kernel::ScannerHistoryReport nobodysReport = program.Reports().back();
    ASSERT_TRUE(WaitUntil([&] { return !program.Detections(nobodysReport.Id).empty(); }, std::chrono::seconds(120)));
    const auto detections = program.Detections(nobodysReport.Id);
    ASSERT_EQ(detections.size(), 1u);
    EXPECT_EQ(StringHelper::ToNarrow(detections.front().ObjectPath), (nobodys / "nobodys-threat.com").string())
        << "nobody's switches leave archives closed";
    // Root's closed folder, which nobody asked for, is told as a path not scanned, and nothing in it is counted.
    EXPECT_EQ(nobodysReport.NotReadableByCaller, 0u);
    ASSERT_EQ(nobodysReport.PathsNotScanned.size(), 1u);
    EXPECT_EQ(StringHelper::ToNarrow(nobodysReport.PathsNotScanned.front().Path), closed.string());
    EXPECT_EQ(nobodysReport.PathsNotScanned.front().Reason, L"NotReadable");

    // Root's next scan reads root's switches: the archive is opened.
    const std::size_t beforeRoots = program.Reports().size();
    const CorvaneCommandLineTests::ConsoleRun run = CommandLine({"--custom", rootsArchives.string()});
    EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
    ASSERT_TRUE(WaitUntil([&] { return program.Reports().size() > beforeRoots; }, std::chrono::seconds(120)));
    const auto archived = program.Detections(program.Reports().back().Id);
    ASSERT_FALSE(archived.empty());
    EXPECT_THAT(StringHelper::ToNarrow(archived.front().ObjectPath), ::testing::HasSubstr("roots-archive.zip"));

    // Nobody's program heard of nobody's own list alone.
    listener->End();
    bool heardOwn = false;
    for (const std::string& line : listener->received.Lines()) {
        EXPECT_EQ(line.find(roots.string()), std::string::npos) << line;
        heardOwn = heardOwn || line == "scanner ScanPathsAdded '" + nobodys.string() + "'";
    }
    EXPECT_TRUE(heardOwn);
}

// What nobody is shown of root's report is judged by the file the scan found. Root's 0700 folder with two test
// files sits in a folder nobody may write; nobody renames it aside and makes a folder of its own of that name with
// files of the same names: root's detections stay unnamed to nobody. A file in a folder nobody may search but not
// list (0711) is not named either; root's file in a folder nobody may list is (the control), and nobody in the
// administrators' group is shown all. Root's excluded paths are filtered the same way.
TEST_F(DetectionSafety, AnotherUsersDetectionIsShownOnlyWhileItsPathNamesTheFileTheScanFound) {
    if (!NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run " << TestClient;
    // A group nobody is not in names the administrators; the control joins it.
    const CorvaneTestSupport::ScopedEnvironment administratorGroup = RootsGroupAdministers();
    const struct passwd* account = ::getpwnam("nobody");
    ASSERT_NE(account, nullptr);
    const fs::path box = shared_ / "box";
    const fs::path closed = box / "payroll";
    const fs::path searchOnly = shared_ / "search-only";
    const fs::path listable = shared_ / "listable";
    const std::vector<fs::path> secrets = {closed / "alpha-secret.com", closed / "beta-secret.com",
                                           searchOnly / "gamma-secret.com"};
    const fs::path shown = listable / "delta-shown.com";
    for (const fs::path& file : {secrets[0], secrets[1], secrets[2], shown}) {
        CorvaneTestSupport::WriteFile(file, Eicar());
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    }
    ASSERT_EQ(::chmod(closed.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(searchOnly.c_str(), 0711), 0);
    ASSERT_EQ(::chmod(listable.c_str(), 0755), 0);
    ASSERT_EQ(::chown(box.c_str(), account->pw_uid, account->pw_gid), 0);
    ASSERT_EQ(::chmod(box.c_str(), 0755), 0);
    const auto asNobody = [](std::vector<std::string> words, const std::vector<gid_t>& groups = {}) {
        words.insert(words.begin(), TestClient);
        std::string output;
        EXPECT_EQ(RunProgramAsNobody(words, &output, groups), 0) << words[1];
        return output;
    };
    const auto namesAnySecret = [&](const std::string& output) {
        return std::any_of(secrets.begin(), secrets.end(), [&](const fs::path& file) {
            return output.find(file.filename().string()) != std::string::npos;
        });
    };

    const Service service(installFolder_);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    Program program;
    std::optional<NobodyProgram> listener(std::in_place, TestClient.c_str(),
                                          std::vector<std::string>{"reading-listen"});
    ASSERT_TRUE(listener->received.WaitFor("ready"));
    const std::size_t before = program.Reports().size();
    program.scanner.ClearScanPaths(ScanType::Custom);
    program.scanner.AddScanPaths(ScanType::Custom,
                                 {StringHelper::ToWide(closed.string()), StringHelper::ToWide(searchOnly.string()),
                                  StringHelper::ToWide(listable.string())});
    program.scanner.StartScanner(ScanType::Custom, static_cast<std::uint32_t>(::getpid()));
    ASSERT_TRUE(WaitUntil([&] { return program.Reports().size() > before; }, std::chrono::seconds(120)));
    const std::uint64_t reportId = program.Reports().back().Id;
    ASSERT_TRUE(WaitUntil([&] { return program.Detections(reportId).size() == 4; }, std::chrono::seconds(120)));
    const std::string report = std::to_string(reportId);

    std::string output = asNobody({"reading", "scan-report", report});
    EXPECT_FALSE(namesAnySecret(output)) << output;
    EXPECT_THAT(output, ::testing::HasSubstr("object " + shown.string() + "|"));
    EXPECT_THAT(output, ::testing::HasSubstr("count 1\n"));

    // Nobody puts a folder of its own where root's was, with files of the same names.
    ASSERT_EQ(RunProgramAsNobody({"/bin/mv", closed.string(), (box / "aside").string()}), 0);
    ASSERT_EQ(RunProgramAsNobody({"/bin/mkdir", closed.string()}), 0);
    for (const fs::path& file : {secrets[0], secrets[1]})
        ASSERT_EQ(RunProgramAsNobody({"/bin/sh", "-c", "printf x > \"$1\"", "sh", file.string()}), 0);
    output = asNobody({"reading", "scan-report", report});
    EXPECT_FALSE(namesAnySecret(output)) << output;
    EXPECT_THAT(output, ::testing::HasSubstr("count 1\n"));

    // Root's exclusions: only the one nobody could see itself is shown to nobody, in the list, its answer and its
    // callback.
    Kernel::RcfClient<Kernel::IRpcIgnoreList> ignoreList(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcIgnoreList>()));
    ignoreList.Identify(static_cast<std::uint32_t>(::getpid()), L"DetectionSafetyTest");
    ignoreList.AddExcludePaths({StringHelper::ToWide((box / "aside" / "alpha-secret.com").string()),
                                StringHelper::ToWide(secrets[2].string()), StringHelper::ToWide(shown.string())});
    ASSERT_TRUE(WaitUntil([&] { return ignoreList.ExcludePathsCount() == 3; }));
    output = asNobody({"reading", "exclude-paths"});
    EXPECT_FALSE(namesAnySecret(output)) << output;
    EXPECT_THAT(output, ::testing::HasSubstr("exclude " + shown.string() + "\n"));
    EXPECT_THAT(output, ::testing::HasSubstr("count 1\n"));
    EXPECT_THAT(asNobody({"reading", "exclude-path-has", secrets[2].string()}), ::testing::HasSubstr("count 0\n"));
    EXPECT_THAT(asNobody({"reading", "exclude-path-has", shown.string()}), ::testing::HasSubstr("count 1\n"));
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<std::string> lines = listener->received.Lines();
        return std::find(lines.begin(), lines.end(), "ignore ExcludePathsAdded " + shown.string()) != lines.end();
    }));
    listener->End();
    for (const std::string& line : listener->received.Lines()) EXPECT_FALSE(namesAnySecret(line)) << line;

    // The control: an administrator's program is shown everything.
    output = asNobody({"reading", "scan-report", report}, {0});
    for (const fs::path& file : secrets) EXPECT_THAT(output, ::testing::HasSubstr(file.filename().string()));
    EXPECT_THAT(output, ::testing::HasSubstr("count 4\n"));
    EXPECT_THAT(asNobody({"reading", "exclude-paths"}, {0}), ::testing::HasSubstr("count 3\n"));
}

}  // namespace
