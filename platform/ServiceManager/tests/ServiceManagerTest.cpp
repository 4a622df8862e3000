#include "PlatformProcesses/Processes.h"
#include "PlatformServiceManager/InstalledServices.h"
#include "PlatformServiceManager/ServiceControlManager.h"
#include "PlatformServiceManager/ServiceStatus.h"

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using namespace Platform::ServiceManager;
using CorvaneTestSupport::ReadFile;
using CorvaneTestSupport::ScopedEnvironment;
using CorvaneTestSupport::TemporaryFolder;

// Also the stem of the files in the run-time folder: the tests look for this name with ".pid" and
// ".state" added.
const char* const InstalledName = "TallomirCorvaneService11";

bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(30)) {
    return CorvaneTestSupport::PollUntil(condition, limit);
}

// An install folder holding the stand-in under the service program's file name.
class ServiceManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must come before the service is opened: OpenService answers ENOENT when the install
        // folder does not hold the program.
        fs::copy_file(CORVANE_SERVICE_STAND_IN, install_.Path() / "CorvaneService");
        journal_ = (install_.Path() / "journal").string();
        ASSERT_EQ(manager_.OpenService(InstalledName, service_), 0);
    }

    void TearDown() override {
        // Never leave a stand-in behind, whatever a test left it doing.
        std::uint32_t pid = 0;
        // The check for 0 matters: ServiceProcessId also succeeds with pid 0 when nobody holds the
        // lock, and kill with pid 0 would signal the test's own process group. The handle is empty
        // if SetUp failed before opening the service.
        if (service_ && service_->ServiceProcessId(pid) == 0 && pid != 0) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            // A killed process can keep its lock for a moment. Waiting for the lock to be let go
            // keeps the next test from finding this run in the shared run-time folder.
            WaitUntil([&] { return service_->ServiceProcessId(pid) == 0 && pid == 0; });
        }
    }

    std::uint32_t State() const {
        std::uint32_t state = 0;
        EXPECT_EQ(service_->QueryState(state), 0);
        return state;
    }

    bool WaitForState(std::uint32_t wanted) {
        return WaitUntil([&] { return State() == wanted; });
    }

    // Reads the file afresh on each call. Before the first event there is no file and the result
    // is empty, so back() may be used only once something was journaled.
    std::vector<std::string> Journal() const {
        std::vector<std::string> lines;
        std::ifstream file(journal_);
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    std::string MakeGate(const std::string& name) {
        const std::string path = (install_.Path() / name).string();
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
    }

    static void OpenGate(const std::string& gate) { std::ofstream(gate) << "go" << std::endl; }

    // Runs the program directly (not through the manager), as a second start or a service manager would.
    int RunDirectly(const std::vector<std::string>& extraEnvironment = {}) {
        // Returns only when the program has ended. A run that is expected to stay up therefore
        // needs a thread of its own around this call.
        Platform::Processes::StartRequest request;
        request.program = (install_.Path() / "CorvaneService").string();
        std::vector<std::string> environment;
        // The whole environment is passed on, NOTIFY_SOCKET included, whereas ServiceHandle::Start
        // leaves that variable out.
        for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        request.environment = environment;
        Platform::Processes::Child child;
        EXPECT_TRUE(Platform::Processes::Start(request, child));
        int code = -1;
        EXPECT_TRUE(child.Wait(code));
        return code;
    }

    // Declared first because the initializers of the journal variable and the manager below use
    // its path.
    TemporaryFolder install_;
    ScopedEnvironment journalVariable_{"CORVANE_STAND_IN_JOURNAL", (install_.Path() / "journal").string()};
    std::string journal_;
    ServiceControlManager manager_{install_.Path().string(), RuntimeFolder()};
    std::optional<ServiceHandle> service_;
};

TEST(InstalledServices, KnowTheServiceByItsInstalledNameAndItsProgram) {
    ASSERT_TRUE(FindInstalledService("TallomirCorvaneService11"));
    EXPECT_EQ(FindInstalledService("TallomirCorvaneService11")->programName, "CorvaneService");
    EXPECT_EQ(FindInstalledServiceByProgram("CorvaneService")->name, "TallomirCorvaneService11");
    // The name the service program registers under is its own, not the installed one.
    EXPECT_FALSE(FindInstalledService("CorvaneService11"));
    EXPECT_FALSE(FindInstalledServiceByProgram("CorvaneService.exe"));
}

// The folder is a sibling of the socket folder: the last path component is replaced, with or
// without a trailing slash. An empty variable counts as unset, and a socket folder directly under
// the root must not give a double slash.
TEST(InstalledServices, RunTimeFolderLiesBesideTheSocketFolder) {
    const struct {
        std::optional<std::string> socketFolder;
        std::string runtimeFolder;
    } cases[] = {
        {std::nullopt, "/run/corvane-service"},
        {std::string(""), "/run/corvane-service"},
        {std::string("/tmp/x/rpc"), "/tmp/x/corvane-service"},
        {std::string("/tmp/x/rpc/"), "/tmp/x/corvane-service"},
        {std::string("/rpc"), "/corvane-service"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment variable("CORVANE_RPC_DIR", c.socketFolder);
        EXPECT_EQ(RuntimeFolder(), c.runtimeFolder) << c.socketFolder.value_or("(unset)");
    }
}

TEST_F(ServiceManagerTest, OpensOnlyInstalledServicesWhoseProgramIsThere) {
    std::optional<ServiceHandle> other;
    EXPECT_EQ(manager_.OpenService("CorvaneService11", other), ENOENT);
    EXPECT_FALSE(other);
    TemporaryFolder empty;
    // Here the name is right but the folder holds no program, which gives the same error as an
    // unknown name.
    EXPECT_EQ(ServiceControlManager(empty.Path().string(), RuntimeFolder()).OpenService(InstalledName, other), ENOENT);
    EXPECT_EQ(service_->ProgramPath(), (install_.Path() / "CorvaneService").string());
}

TEST_F(ServiceManagerTest, StartsQueriesAndStopsTheService) {
    EXPECT_EQ(State(), StateStopped);
    // Success means only that the new process holds the lock. It may still be start pending, hence
    // the wait that follows.
    ASSERT_EQ(service_->Start(), 0);
    ASSERT_TRUE(WaitForState(StateRunning));
    std::uint32_t pid = 0;
    ASSERT_EQ(service_->ServiceProcessId(pid), 0);
    EXPECT_NE(pid, 0u);
    // Started in a session of its own, so the starter's terminal and process group never reach it.
    EXPECT_NE(::getsid(static_cast<pid_t>(pid)), ::getsid(0));
    EXPECT_EQ(ReadFile(fs::path(RuntimeFolder()) / (std::string(InstalledName) + ".pid")), std::to_string(pid) + "\n");
    EXPECT_EQ(service_->Start(), EALREADY);

    std::uint32_t after = 0;
    ASSERT_EQ(service_->Stop(after), 0);
    // The state read right after the signal: the service may not have taken it yet, or have stopped already.
    EXPECT_TRUE(after == StateRunning || after == StateStopPending || after == StateStopped) << after;
    ASSERT_TRUE(WaitForState(StateStopped));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"registered", "running", "control 1", "stopped"}));
    EXPECT_FALSE(fs::exists(fs::path(RuntimeFolder()) / (std::string(InstalledName) + ".pid")));
    // The last report stays, naming the run that made it.
    EXPECT_EQ(ReadFile(fs::path(RuntimeFolder()) / (std::string(InstalledName) + ".state")),
              std::to_string(pid) + " " + std::to_string(StateStopped) + "\n");
    EXPECT_EQ(service_->Stop(after), ESRCH);

    struct stat folder {};
    ASSERT_EQ(::stat(RuntimeFolder().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0755u);
}

// A service that opens and closes its own pid file again (its scan walked the run-time folder) still holds the
// lock: it is seen running, a second instance is refused, and a stop reaches it.
TEST_F(ServiceManagerTest, AServiceThatReadsItsOwnPidFileStillHoldsItsLock) {
    const std::string pidFile = RuntimeFolder() + "/" + InstalledName + ".pid";
    const ScopedEnvironment reads("CORVANE_STAND_IN_READ_FILE", pidFile);
    ASSERT_EQ(service_->Start(), 0);
    // The read comes after the running report, so waiting for the running state alone could check
    // the lock before the file was opened and closed.
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<std::string> journal = Journal();
        return std::find(journal.begin(), journal.end(), "read") != journal.end();
    }));
    EXPECT_EQ(State(), StateRunning);
    std::uint32_t pid = 0;
    ASSERT_EQ(service_->ServiceProcessId(pid), 0);
    EXPECT_NE(pid, 0u);
    EXPECT_EQ(RunDirectly(), 3) << "a second instance took the lock";
    std::uint32_t after = 0;
    ASSERT_EQ(service_->Stop(after), 0);
    ASSERT_TRUE(WaitForState(StateStopped));
    // Searched rather than compared as a whole, because the refused second instance wrote to the
    // same journal.
    const std::vector<std::string> journal = Journal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "control 1"), journal.end()) << "the stop never reached it";
}

TEST_F(ServiceManagerTest, ASecondInstanceIsRefusedAndLeavesTheFirstAlone) {
    ASSERT_EQ(service_->Start(), 0);
    ASSERT_TRUE(WaitForState(StateRunning));
    std::uint32_t first = 0;
    ASSERT_EQ(service_->ServiceProcessId(first), 0);

    // The holder is running, not ending, so the second instance gives up with EWOULDBLOCK.
    EXPECT_EQ(RunDirectly(), 3);
    EXPECT_EQ(Journal().back(), "refused " + std::to_string(EWOULDBLOCK));
    std::uint32_t still = 0;
    ASSERT_EQ(service_->ServiceProcessId(still), 0);
    EXPECT_EQ(still, first);
    EXPECT_EQ(State(), StateRunning);
    EXPECT_EQ(ReadFile(fs::path(RuntimeFolder()) / (std::string(InstalledName) + ".pid")),
              std::to_string(first) + "\n");
}

TEST_F(ServiceManagerTest, AStartThatEndsBeforeTakingTheLockFails) {
    // The program ends before it registers and so never takes the lock. Start notices the end of
    // its child and answers ESRCH instead of waiting out its time limit.
    ScopedEnvironment exitAtOnce("CORVANE_STAND_IN_EXIT_AT_ONCE", "1");
    EXPECT_EQ(service_->Start(), ESRCH);
    EXPECT_EQ(State(), StateStopped);
}

TEST_F(ServiceManagerTest, FilesLeftByACrashedRunMeanNothing) {
    // A run that was killed leaves its files behind, unlocked.
    CorvaneTestSupport::WriteFile(fs::path(RuntimeFolder()) / (std::string(InstalledName) + ".pid"), "1\n");
    // Process 1 exists on a running system, so a reader that went by the pid in the files would
    // find a live process. The free lock alone makes the state stopped. After the start below,
    // this report is ignored because its pid is not the new holder's.
    CorvaneTestSupport::WriteFile(fs::path(RuntimeFolder()) / (std::string(InstalledName) + ".state"), "1 4\n");
    EXPECT_EQ(State(), StateStopped);
    std::uint32_t after = 0;
    EXPECT_EQ(service_->Stop(after), ESRCH);
    ASSERT_EQ(service_->Start(), 0);
    EXPECT_TRUE(WaitForState(StateRunning));
}

TEST_F(ServiceManagerTest, StopSignalsOnlyAProcessRunningTheServiceProgram) {
    // A process that is not the service program holds the lock: it must not be signalled.
    ASSERT_EQ(::mkdir(RuntimeFolder().c_str(), 0755) == 0 || errno == EEXIST, true);
    const std::string pidFile = RuntimeFolder() + "/" + InstalledName + ".pid";
    // The child reports through this pipe once it has tried the lock, so the parent does not ask
    // for the holder too early.
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    // The lock needs a process of its own: fcntl locks belong to the process that takes them and
    // are not inherited by a fork. This child still runs the test program, so Stop finds a program
    // path other than the service's.
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int descriptor = ::open(pidFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        struct flock lock {};
        // The zeroed start and length make the lock cover the whole file.
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const char done = descriptor >= 0 && ::fcntl(descriptor, F_SETLK, &lock) == 0 ? 'y' : 'n';
        if (::write(ready[1], &done, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char done = 0;
    // The parent closed its writing end first, so a child that died early gives an end of file
    // here instead of a hang.
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(done, 'y');

    std::uint32_t pid = 0;
    ASSERT_EQ(service_->ServiceProcessId(pid), 0);
    EXPECT_EQ(pid, static_cast<std::uint32_t>(holder));
    std::uint32_t state = 0;
    EXPECT_EQ(service_->Stop(state), EPERM);
    int status = 0;
    // With WNOHANG, 0 means that the child has not ended; it has no handler of its own for
    // SIGTERM.
    EXPECT_EQ(::waitpid(holder, &status, WNOHANG), 0) << "the lock holder was signalled";
    ::kill(holder, SIGKILL);
    ::waitpid(holder, &status, 0);
    ::unlink(pidFile.c_str());
}

TEST_F(ServiceManagerTest, AStopDuringStartPendingWaitsUntilTheServiceRuns) {
    const std::string gate = MakeGate("start-gate");
    ScopedEnvironment startGate("CORVANE_STAND_IN_START_GATE", gate);
    ASSERT_EQ(service_->Start(), 0);
    ASSERT_TRUE(WaitForState(StateStartPending));
    std::uint32_t state = 0;
    ASSERT_EQ(service_->Stop(state), 0);
    EXPECT_EQ(state, StateStartPending);
    OpenGate(gate);
    ASSERT_TRUE(WaitForState(StateStopped));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"registered", "running", "control 1", "stopped"}));
}

// A start while the previous run is on its way out waits for it, the manager's as a service manager's that runs the
// program itself: the new run takes the lock once the old one let it go, where it used to find it still held.
TEST_F(ServiceManagerTest, StopPendingLastsUntilTheServiceHasStoppedAndAStartMeanwhileWaitsForIt) {
    const std::string gate = MakeGate("stop-gate");
    ScopedEnvironment stopGate("CORVANE_STAND_IN_STOP_GATE", gate);
    // Stops the running stand-in, which waits at its gate, and opens the gate a moment later, from another thread.
    const auto stopSlowly = [this, &gate] {
        std::uint32_t state = 0;
        EXPECT_EQ(service_->Stop(state), 0);
        // Waited for so that the start that follows surely meets a run on its way out.
        EXPECT_TRUE(WaitForState(StateStopPending));
        // Start blocks while the old run is stopping, so the gate has to be opened from another
        // thread. With 300 ms here and a look every 20 ms, Start goes round about 15 times, far
        // below its 60 s bound.
        return std::thread([&gate] {
            // A stop that takes a while: the time is what the test sets up.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            OpenGate(gate);
        });
    };
    ASSERT_EQ(service_->Start(), 0);
    ASSERT_TRUE(WaitForState(StateRunning));
    std::uint32_t first = 0;
    ASSERT_EQ(service_->ServiceProcessId(first), 0);
    std::thread opener = stopSlowly();
    EXPECT_EQ(service_->Start(), 0) << "the start waited for the stop";
    opener.join();
    ASSERT_TRUE(WaitForState(StateRunning));
    std::uint32_t second = 0;
    ASSERT_EQ(service_->ServiceProcessId(second), 0);
    EXPECT_NE(second, first);
    // The second "registered" comes after the first run's "stopped": the two runs never
    // overlapped.
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"registered", "running", "control 1", "stopped", "registered", "running"}));

    // The program run by itself (as a service manager restarting it does) waits for the lock the same way.
    opener = stopSlowly();
    // Started here rather than with RunDirectly, which would wait for the end of a run that is
    // meant to stay up.
    Platform::Processes::StartRequest request;
    request.program = (install_.Path() / "CorvaneService").string();
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    request.environment = environment;
    request.detachStandardStreams = true;
    Platform::Processes::Child third;
    ASSERT_TRUE(Platform::Processes::Start(request, third));
    opener.join();
    EXPECT_TRUE(WaitUntil([&] {
        std::uint32_t pid = 0;
        return service_->ServiceProcessId(pid) == 0 && pid == static_cast<std::uint32_t>(third.Pid());
    })) << "the lock was taken once the old run let it go";
    EXPECT_TRUE(WaitForState(StateRunning));
    EXPECT_EQ(Journal().back(), "running");
}

// A start after a kill -9 of a large run: the run keeps its lock while its threads end and its memory goes, and the
// start waits for it instead of failing on it.
TEST_F(ServiceManagerTest, AStartRightAfterAKillWaitsForTheKilledRunsLock) {
    // Whether Start still finds the killed run holding its lock is a matter of timing, so several
    // rounds are played. Each ends with a full stop, since a run left over would make the next
    // start answer EALREADY.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(service_->Start(), 0);
        ASSERT_TRUE(WaitForState(StateRunning));
        std::uint32_t pid = 0;
        ASSERT_EQ(service_->ServiceProcessId(pid), 0);
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
        EXPECT_EQ(service_->Start(), 0);
        EXPECT_TRUE(WaitForState(StateRunning));
        std::uint32_t again = 0;
        ASSERT_EQ(service_->ServiceProcessId(again), 0);
        EXPECT_NE(again, pid);
        std::uint32_t state = 0;
        ASSERT_EQ(service_->Stop(state), 0);
        ASSERT_TRUE(WaitForState(StateStopped));
    }
}

TEST_F(ServiceManagerTest, TellsAWatchingServiceManagerWhenReadyAndWhenStopping) {
    const std::string socketPath = (install_.Path() / "notify").string();
    const int socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socket, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Each datagram is one whole message. Silence and errors come back as text, so a failed
    // comparison shows which it was.
    auto receive = [socket] {
        pollfd watch{socket, POLLIN, 0};
        if (::poll(&watch, 1, 30000) != 1) return std::string("(nothing)");
        char buffer[256];
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        return got < 0 ? std::string("(error)") : std::string(buffer, static_cast<std::size_t>(got));
    };

    std::thread service([&] { EXPECT_EQ(RunDirectly({"NOTIFY_SOCKET=" + socketPath}), 0); });
    EXPECT_EQ(receive(), "READY=1");
    std::uint32_t pid = 0;
    ASSERT_EQ(service_->ServiceProcessId(pid), 0);
    // Signalled directly, as a service manager would do it, without the handle's Stop.
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    EXPECT_EQ(receive(), "STOPPING=1");
    service.join();

    // A service the manager starts is not the one a watching service manager waits for.
    {
        ScopedEnvironment notify("NOTIFY_SOCKET", socketPath);
        ASSERT_EQ(service_->Start(), 0);
    }
    ASSERT_TRUE(WaitForState(StateRunning));
    ASSERT_EQ(service_->Stop(pid), 0);
    ASSERT_TRUE(WaitForState(StateStopped));
    char buffer[64];
    // A look without waiting is enough: the service sends its messages while it still holds the
    // lock, and the stopped state above shows that the lock is gone.
    EXPECT_EQ(::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT), -1);
    ::close(socket);
}

TEST_F(ServiceManagerTest, AnInterruptIsTheShutdownControl) {
    ASSERT_EQ(service_->Start(), 0);
    ASSERT_TRUE(WaitForState(StateRunning));
    std::uint32_t pid = 0;
    ASSERT_EQ(service_->ServiceProcessId(pid), 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGINT), 0);
    ASSERT_TRUE(WaitForState(StateStopped));
    // SIGINT arrives as control 5, where the SIGTERM sent by Stop arrives as control 1.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"registered", "running", "control 5", "stopped"}));
}

TEST_F(ServiceManagerTest, ARunTimeFolderOthersMayWriteIsNotUsed) {
    ASSERT_EQ(::mkdir(RuntimeFolder().c_str(), 0755) == 0 || errno == EEXIST, true);
    // Set with chmod because the umask would take bits away from the mode given to mkdir.
    ASSERT_EQ(::chmod(RuntimeFolder().c_str(), 0777), 0);
    std::optional<ServiceControlManager> manager;
    EXPECT_EQ(ServiceControlManager::Open(manager), EPERM);
    EXPECT_EQ(RunDirectly(), 3);
    EXPECT_EQ(Journal().back(), "refused " + std::to_string(EPERM));
    // Put back for the tests that share the folder; the successful open then shows that the mode
    // alone was the reason for the refusal.
    ASSERT_EQ(::chmod(RuntimeFolder().c_str(), 0755), 0);
    EXPECT_EQ(ServiceControlManager::Open(manager), 0);
}

}  // namespace
