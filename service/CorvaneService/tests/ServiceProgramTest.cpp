#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformServiceManager/InstalledServices.h"
#include "PlatformServiceManager/ServiceControlManager.h"
#include "PlatformServiceManager/ServiceStatus.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include "CorvaneTestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using namespace ServiceProgramsTestSupport;
using namespace Platform::ServiceManager;
using CorvaneTestSupport::TemporaryFolder;

const std::wstring Service = L"CorvaneService";
const std::wstring Kernel = L"FakeKernel";

// A copy of the install folder holding the service program, the fake kernel library under the kernel's file
// name and the crash-handler library; the fake kernel takes its orders through a FIFO.
class ServiceProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy_file(CORVANE_SERVICE_PROGRAM, Program());
        fs::copy_file(CORVANE_FAKE_KERNEL_LIBRARY, install_.Path() / "libCorvaneServiceKernel.so");
        fs::copy_file(CORVANE_CRASH_HANDLER_LIBRARY, install_.Path() / "libCorvaneCrashHandler.so");
        ASSERT_EQ(::mkfifo(Control().c_str(), 0600), 0);
        ASSERT_EQ(manager_.OpenService("TallomirCorvaneService11", service_), 0);
    }

    void TearDown() override {
        for (auto& child : children_) {
            child.Kill();
            int ignored;
            child.Wait(ignored);
        }
    }

    fs::path Program() const { return install_.Path() / "CorvaneService"; }
    std::string Control() const { return (install_.Path() / "control").string(); }

    pid_t Start(const std::vector<std::string>& environment = {}) {
        std::vector<std::string> all = {"CORVANE_FAKE_KERNEL_CONTROL=" + Control()};
        all.insert(all.end(), environment.begin(), environment.end());
        children_.push_back(StartProgram(Program(), {}, all));
        return children_.back().Pid();
    }

    int Finish() { return WaitForExit(children_.back()); }

    void Tell(const std::string& line) { std::ofstream(Control()) << line << std::endl; }

    std::uint32_t State() {
        std::uint32_t state = 0;
        EXPECT_EQ(service_->QueryState(state), 0);
        return state;
    }

    bool LogHas(pid_t pid, const std::wstring& message) {
        const std::vector<std::wstring> messages = Messages(ReadProgramLog("CorvaneService", pid));
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }

    std::wstring QuotedKernelPath() const {
        const std::string path = (install_.Path() / "libCorvaneServiceKernel.so").string();
        return L"\"" + std::wstring(path.begin(), path.end()) + L"\"";
    }

    std::vector<std::wstring> StartUp() const {
        return {L"version=11,12,945,9202", L"starting service", L"set service status: 2",
                L"kernel dll path: " + QuotedKernelPath()};
    }

    static std::vector<std::wstring> Joined(std::vector<std::wstring> first, const std::vector<std::wstring>& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    }

    static bool SocketAnswers(const std::string& path) {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        const bool answered = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(socket);
        return answered;
    }

    static std::string KernelSocket() { return std::string(std::getenv("CORVANE_RPC_DIR")) + "/fake-kernel"; }

    TemporaryFolder install_;
    ServiceControlManager manager_{install_.Path().string(), RuntimeFolder()};
    std::optional<ServiceHandle> service_;
    std::vector<Platform::Processes::Child> children_;
};

TEST_F(ServiceProgramTest, ARunEndedByTheKernelLogsItsStartAndItsStop) {
    const pid_t pid = Start();
    ASSERT_TRUE(WaitUntil([&] { return State() == StateRunning; }));
    EXPECT_TRUE(SocketAnswers(KernelSocket()));
    Tell("stop");
    EXPECT_EQ(Finish(), 0);

    const std::vector<LogEntry> log = ReadProgramLog("CorvaneService", pid);
    // The kernel logs through the logger the program handed over, into the program's own log.
    EXPECT_EQ(Messages(log), Joined(StartUp(), {L"init kernel", L"kernel started", L"set service status: 4",
                                                L"request service stop from kernel", L"set service status: 3",
                                                L"kernel stopped", L"set service status: 1"}));
    for (const LogEntry& entry : log) {
        EXPECT_EQ(entry.level, 2000u) << std::string(entry.message.begin(), entry.message.end());
        EXPECT_TRUE(entry.component == Service || entry.component == Kernel);
    }
    EXPECT_EQ(log[0].function, "wmain");
    EXPECT_EQ(log[1].function, "Service::Start");
    EXPECT_EQ(log[2].function, "Service::ServiceStatus");

    EXPECT_FALSE(fs::exists(KernelSocket()));
    EXPECT_EQ(State(), StateStopped);
    // The service makes the data folder tree with the modes the other programs rely on.
    const struct {
        const char* folder;
        unsigned mode;
    } folders[] = {{"", 0755}, {"Options", 0755}, {"History", 0755}, {"Logs", 0755}, {"CrashDumps", 0755}};
    for (const auto& folder : folders) {
        struct stat status {};
        ASSERT_EQ(::stat((CorvaneCommon::DataFolder() / folder.folder).c_str(), &status), 0) << folder.folder;
        EXPECT_EQ(status.st_mode & 07777, folder.mode) << folder.folder;
    }
}

// The soft descriptor limit of the test process, lowered for as long as it lives, so the programs it starts
// inherit a low one.
class LowDescriptorLimit {
  public:
    explicit LowDescriptorLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &previous_);
        rlimit lowered = previous_;
        lowered.rlim_cur = std::min(soft, previous_.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~LowDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &previous_); }
    LowDescriptorLimit(const LowDescriptorLimit&) = delete;
    LowDescriptorLimit& operator=(const LowDescriptorLimit&) = delete;

  private:
    rlimit previous_{};
};

// "Max open files" of /proc/<pid>/limits: the soft and the hard limit as the file spells them.
std::pair<std::string, std::string> OpenFileLimits(pid_t pid) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);) {
        if (line.compare(0, 14, "Max open files") != 0) continue;
        std::istringstream fields(line.substr(14));
        std::pair<std::string, std::string> found;
        fields >> found.first >> found.second;
        return found;
    }
    return {};
}

TEST_F(ServiceProgramTest, TheServiceTakesTheHardDescriptorLimit) {
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max <= 64) GTEST_SKIP() << "the hard descriptor limit leaves nothing to raise";
    pid_t pid = 0;
    {
        const LowDescriptorLimit low(64);
        pid = Start();
    }
    ASSERT_TRUE(WaitUntil([&] { return State() == StateRunning; }));
    const auto [soft, hard] = OpenFileLimits(pid);
    EXPECT_FALSE(hard.empty());
    EXPECT_EQ(soft, hard);
    Tell("stop");
    EXPECT_EQ(Finish(), 0);
}

// Whatever folder it was started from, the service works from "/": nothing it opens by a relative name lands
// in a folder a user chose.
TEST_F(ServiceProgramTest, TheServiceWorksFromTheRootFolder) {
    ASSERT_NE("/", fs::current_path().string());
    const pid_t pid = Start();
    ASSERT_TRUE(WaitUntil([&] { return State() == StateRunning; }));
    Tell("cwd");
    EXPECT_TRUE(WaitUntil([&] { return LogHas(pid, L"working folder=/"); }));
    Tell("stop");
    EXPECT_EQ(Finish(), 0);
}

TEST_F(ServiceProgramTest, SigtermIsTheStopControl) {
    const std::string notifyPath = (install_.Path() / "notify").string();
    const int notify = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", notifyPath.c_str());
    ASSERT_EQ(::bind(notify, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    auto receive = [notify] {
        pollfd watch{notify, POLLIN, 0};
        if (::poll(&watch, 1, 60000) != 1) return std::string("(nothing)");
        char buffer[256];
        const ssize_t got = ::recv(notify, buffer, sizeof buffer, 0);
        return got < 0 ? std::string("(error)") : std::string(buffer, static_cast<std::size_t>(got));
    };

    const pid_t pid = Start({"NOTIFY_SOCKET=" + notifyPath});
    EXPECT_EQ(receive(), "READY=1");
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(receive(), "STOPPING=1");
    EXPECT_EQ(Finish(), 0);
    ::close(notify);
    EXPECT_EQ(Messages(ReadProgramLog("CorvaneService", pid)),
              Joined(StartUp(), {L"init kernel", L"kernel started", L"set service status: 4", L"service stop request",
                                 L"set service status: 3", L"kernel stopped", L"set service status: 1"}));
}

// Whatever a module does in its stop, the service ends within its stop bound, its stop reported as failed.
TEST_F(ServiceProgramTest, AKernelThatNeverStopsEndsTheServiceAtTheStopBound) {
    const pid_t pid = Start({"CORVANE_FAKE_KERNEL_HANG_STOP=1", "CORVANE_SERVICE_STOP_BOUND=2"});
    ASSERT_TRUE(WaitUntil([&] { return State() == StateRunning; }));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(Finish(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(30));
    const std::vector<std::wstring> messages = Messages(ReadProgramLog("CorvaneService", pid));
    EXPECT_NE(std::find(messages.begin(), messages.end(), L"kernel stop hangs"), messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), L"The kernel did not stop within 2 s: the service ends now"),
              messages.end());
    EXPECT_EQ(messages.back(), L"set service status: 1");
}

TEST_F(ServiceProgramTest, AnInterruptIsTheShutdownControlWithoutAStopPendingReport) {
    const pid_t pid = Start();
    ASSERT_TRUE(WaitUntil([&] { return State() == StateRunning; }));
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(Messages(ReadProgramLog("CorvaneService", pid), Service),
              Joined(StartUp(), {L"set service status: 4", L"service shutdown request", L"set service status: 1"}));
}

TEST_F(ServiceProgramTest, AStopAndAShutdownTogetherStopTheServiceOnce) {
    const pid_t pid = Start();
    ASSERT_TRUE(WaitUntil([&] { return State() == StateRunning; }));
    Tell("stop");
    ::kill(pid, SIGINT);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(Finish(), 0);
    const std::vector<std::wstring> messages = Messages(ReadProgramLog("CorvaneService", pid), Service);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), L"set service status: 1"), 1);
    EXPECT_EQ(messages.back(), L"set service status: 1");
}

TEST_F(ServiceProgramTest, AStopWhileTheKernelStartsWaitsUntilTheServiceRuns) {
    const pid_t pid = Start({"CORVANE_FAKE_KERNEL_HOLD_START=1"});
    ASSERT_TRUE(WaitUntil([&] { return LogHas(pid, L"init kernel"); }));
    EXPECT_EQ(State(), StateStartPending);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    Tell("start");
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(Messages(ReadProgramLog("CorvaneService", pid), Service),
              Joined(StartUp(), {L"set service status: 4", L"service stop request", L"set service status: 3",
                                 L"set service status: 1"}));
}

TEST_F(ServiceProgramTest, ASecondInstanceIsRefusedWithoutTouchingTheFirst) {
    const pid_t first = Start();
    ASSERT_TRUE(WaitUntil([&] { return State() == StateRunning; }));

    pid_t second = 0;
    EXPECT_EQ(RunProgram(Program(), {}, {"CORVANE_FAKE_KERNEL_CONTROL=" + Control()}, &second), 1);
    const std::vector<LogEntry> log = ReadProgramLog("CorvaneService", second);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].message, L"version=11,12,945,9202");
    EXPECT_EQ(log[1].level, 5000u);
    EXPECT_NE(log[1].message.find(L"Couldn't RegisterServiceCtrlHandler"), std::wstring::npos);

    EXPECT_EQ(State(), StateRunning);
    std::uint32_t holder = 0;
    ASSERT_EQ(service_->ServiceProcessId(holder), 0);
    EXPECT_EQ(holder, static_cast<std::uint32_t>(first));
    EXPECT_TRUE(SocketAnswers(KernelSocket()));
    Tell("stop");
    EXPECT_EQ(Finish(), 0);
}

TEST_F(ServiceProgramTest, AKernelThatDoesNotStartEndsTheRunWithAFailure) {
    const struct {
        const char* name;
        std::vector<std::string> environment;
        bool removeKernel;
        std::wstring cause;
    } cases[] = {
        {"start fails", {"CORVANE_FAKE_KERNEL_FAIL=1"}, false, L"kernel start failed"},
        {"library missing", {}, true, L"libCorvaneServiceKernel.so"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.removeKernel) fs::remove(install_.Path() / "libCorvaneServiceKernel.so");
        const pid_t pid = Start(c.environment);
        EXPECT_EQ(Finish(), 1);
        const std::vector<LogEntry> log = ReadProgramLog("CorvaneService", pid);
        const std::vector<std::wstring> messages = Messages(log, Service);
        ASSERT_EQ(messages.size(), 6u);
        EXPECT_EQ(std::vector<std::wstring>(messages.begin(), messages.begin() + 4), StartUp());
        const LogEntry& failure =
            *std::find_if(log.begin(), log.end(), [](const LogEntry& e) { return e.level == 5000; });
        EXPECT_NE(failure.message.find(c.cause), std::wstring::npos)
            << std::string(failure.message.begin(), failure.message.end());
        EXPECT_EQ(messages[5], L"set service status: 1");
        EXPECT_EQ(State(), StateStopped);
    }
}

}  // namespace
