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
#include "ConsoleRun.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "StringHelper/StringHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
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

// The EICAR test file, put together at run time so that no file of the project is one.
std::string Eicar() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-") + "ANTIVIRUS-TEST-FILE!$H+H*";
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
    const int descriptor = file.empty() ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return 0;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool asked = ::fcntl(descriptor, F_GETLK, &lock) == 0;
    ::close(descriptor);
    return asked && lock.l_type != F_UNLCK ? lock.l_pid : 0;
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
        : installFolder_(std::move(installFolder)) {
        const fs::path helper = installFolder_ / "CorvaneServiceHelper";
        started_ = (small ? small->RunProgram({helper.string(), "--service-start"})
                          : ServiceProgramsTestSupport::RunProgram(helper, {"--service-start"})) == 0;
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

    bool Started() const { return started_; }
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
    bool started_ = false;
    bool killed_ = false;
};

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
    // Scans the folder and waits for the scan's end; the listed report of that scan.
    std::uint64_t Scan(const fs::path& folder) {
        const std::size_t before = Reports().size();
        scanner.ClearScanPaths(ScanType::Custom);
        scanner.AddScanPaths(ScanType::Custom, {StringHelper::ToWide(folder.string())});
        scanner.StartScanner(ScanType::Custom, static_cast<std::uint32_t>(::getpid()));
        EXPECT_TRUE(WaitUntil([&] { return Reports().size() > before; }, std::chrono::seconds(120)));
        const std::vector<Kernel::ScannerHistoryReport> reports = Reports();
        return reports.empty() ? 0 : reports.back().Id;
    }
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
    for (const auto& detection : program.Detections(reportId)) EXPECT_EQ(detection.ObjectStatus, ObjectStatus::Clean);
    EXPECT_EQ(program.history.QuarantinedInfectedObjectsCount(reportId), 0u);
    EXPECT_EQ(program.history.DeletedInfectedObjectsCount(reportId), 0u);
}

TEST_F(DetectionSafety, AScanOrACleanKilledHalfWayLeavesAReportTheNextStartLists) {
    // Enough files that a scan and a clean are still under way when the test holds them.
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
        program.scanner.PauseScanner();
        ASSERT_TRUE(program.WaitForState(State::ScanPaused));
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
        EXPECT_EQ(program.scanner.CurrentState(), State::Idle);

        // A whole scan, then its clean, held half-way and killed.
        reportId = program.Scan(shared_);
        ASSERT_NE(reportId, killedScan);
        ASSERT_EQ(program.history.NonProcessedInfectedObjectsCount(reportId), 300u);
        program.history.NonProcessedInfectedObjectsScanAction(reportId, ScanAction::QuarMoveArch);
        program.scanner.StartCleaner(reportId, static_cast<std::uint32_t>(::getpid()));
        // The clean resumes itself as it begins, so a pause may come too early: it is asked again at once until it
        // holds, since a whole clean of the planted files can take less than a second.
        ASSERT_TRUE(WaitUntil([&] {
            if (program.history.NonProcessedInfectedObjectsCount(reportId) == 0) return true;
            program.scanner.PauseCleaner();
            return WaitUntil([&] { return program.scanner.CurrentState() == State::CleanPaused; },
                             std::chrono::milliseconds(20));
        }));
        ASSERT_EQ(program.scanner.CurrentState(), State::CleanPaused) << "the clean ended before it could be held";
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
    CorvaneTestSupport::SmallFileSystem::Fill(seen / "filler");

    const CorvaneCommandLineTests::ConsoleRun scan = CommandLine({"--custom", shared_.string()});
    EXPECT_EQ(scan.exitCode, 4);
    EXPECT_EQ(scan.output.rfind("The scan was not started: ", 0), 0u) << scan.output;
    Program program;
    EXPECT_TRUE(program.WaitForState(State::Idle));
    EXPECT_EQ(program.history.ReportsCount(), 0u);
    EXPECT_TRUE(fs::exists(shared_ / "eicar.com"));
}

}  // namespace
