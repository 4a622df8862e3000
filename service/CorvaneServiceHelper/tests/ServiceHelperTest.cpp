#include "PlatformServiceManager/InstalledServices.h"
#include "PlatformServiceManager/ServiceControlManager.h"
#include "PlatformServiceManager/ServiceStatus.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include "CorvaneTestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using namespace ServiceProgramsTestSupport;
using namespace Platform::ServiceManager;
using CorvaneTestSupport::TemporaryFolder;

// An install folder with the helper and, under the service program's name, a stand-in that only runs as a
// service.
class ServiceHelperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy_file(CORVANE_SERVICE_HELPER, install_.Path() / "CorvaneServiceHelper");
        fs::copy_file(CORVANE_SERVICE_STAND_IN, install_.Path() / "CorvaneService");
        ASSERT_EQ(manager_.OpenService("TallomirCorvaneService11", service_), 0);
    }

    void TearDown() override {
        std::uint32_t pid = 0;
        if (service_->ServiceProcessId(pid) == 0 && pid != 0) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            WaitUntil([&] { return service_->ServiceProcessId(pid) == 0 && pid == 0; });
        }
    }

    // Runs the helper with the arguments; its exit code. The log lines it wrote are in log_.
    int Helper(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
        std::vector<std::string> all = {"CORVANE_STAND_IN_JOURNAL=" + Journal()};
        all.insert(all.end(), environment.begin(), environment.end());
        pid_t pid = 0;
        const int code = RunProgram(install_.Path() / "CorvaneServiceHelper", arguments, all, &pid);
        log_ = ReadProgramLog("CorvaneServiceHelper", pid);
        return code;
    }

    // The messages at 2000 and above, where the operation's outcome is.
    std::vector<std::wstring> Outcome() const {
        std::vector<std::wstring> messages;
        for (const LogEntry& entry : log_)
            if (entry.level >= 2000) messages.push_back(entry.message);
        return messages;
    }

    std::string Journal() const { return (install_.Path() / "journal").string(); }

    std::uint32_t State() {
        std::uint32_t state = 0;
        EXPECT_EQ(service_->QueryState(state), 0);
        return state;
    }

    void StartService() {
        ASSERT_EQ(Helper({"--service-start"}), 0);
        ASSERT_TRUE(WaitUntil([&] { return State() == StateRunning; }));
    }

    TemporaryFolder install_;
    ServiceControlManager manager_{install_.Path().string(), RuntimeFolder()};
    std::optional<ServiceHandle> service_;
    std::vector<LogEntry> log_;
};

TEST_F(ServiceHelperTest, WithoutASwitchDoesNothing) {
    EXPECT_EQ(Helper({}), 0);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(Helper({"service-start"}), 0) << "a word without dashes is no switch";
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(State(), StateStopped);
}

TEST_F(ServiceHelperTest, StartsAStoppedServiceAndLeavesARunningOneAlone) {
    EXPECT_EQ(Helper({"--service-start"}), 0);
    EXPECT_EQ(Outcome(), (std::vector<std::wstring>{L"starting service...", L"service status=1", L"service started"}));
    for (const LogEntry& entry : log_) {
        EXPECT_EQ(entry.component, L"ServiceHelper");
        EXPECT_EQ(entry.function, "ServiceHelper::Service::Start");
    }
    ASSERT_TRUE(WaitUntil([&] { return State() == StateRunning; }));

    EXPECT_EQ(Helper({"--service-start"}), 0);
    EXPECT_EQ(Outcome(), (std::vector<std::wstring>{L"starting service...", L"service status=4"}));
}

TEST_F(ServiceHelperTest, StopsARunningServiceAndWaitsUntilItHasStopped) {
    StartService();
    EXPECT_EQ(Helper({"--service-stop"}, {"CORVANE_LOG_LEVEL=Debug"}), 0);
    std::vector<std::wstring> outcome = Outcome();
    // A service that stopped before the helper first looked again ends the stop without a further line.
    if (outcome.size() == 4) {
        EXPECT_EQ(outcome.back(), L"service stopped");
        outcome.pop_back();
    }
    EXPECT_EQ(outcome, (std::vector<std::wstring>{L"stopping service...", L"current service state=4",
                                                  L"control service succeeded"}));
    // The helper only returned once the service had stopped.
    EXPECT_EQ(State(), StateStopped);
    std::ifstream journal(Journal());
    std::vector<std::string> events;
    for (std::string line; std::getline(journal, line);) events.push_back(line);
    EXPECT_EQ(events, (std::vector<std::string>{"registered", "running", "control 1", "stopped"}));

    EXPECT_EQ(Helper({"--service-stop"}), 0);
    EXPECT_EQ(Outcome(),
              (std::vector<std::wstring>{L"stopping service...", L"current service state=1", L"service stopped"}));
}

TEST_F(ServiceHelperTest, AStopWhileStopPendingOnlyWaits) {
    const std::string gate = (install_.Path() / "stop-gate").string();
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    ASSERT_EQ(Helper({"--service-start"}, {"CORVANE_STAND_IN_STOP_GATE=" + gate}), 0);
    ASSERT_TRUE(WaitUntil([&] { return State() == StateRunning; }));
    std::uint32_t state = 0;
    ASSERT_EQ(service_->Stop(state), 0);
    ASSERT_TRUE(WaitUntil([&] { return State() == StateStopPending; }));

    Platform::Processes::Child helper =
        StartProgram(install_.Path() / "CorvaneServiceHelper", {"--service-stop"}, {"CORVANE_LOG_LEVEL=Debug"});
    // The helper polls while the service is stop pending, and sends no stop control of its own.
    ASSERT_TRUE(WaitUntil([&] {
        for (const LogEntry& entry : ReadProgramLog("CorvaneServiceHelper", helper.Pid()))
            if (entry.level == 1000) return true;
        return false;
    }));
    std::ofstream(gate) << "go" << std::endl;
    const int code = WaitForExit(helper);
    log_ = ReadProgramLog("CorvaneServiceHelper", helper.Pid());
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Outcome(),
              (std::vector<std::wstring>{L"stopping service...", L"current service state=3", L"service stopped"}));
    std::vector<std::wstring> polls;
    for (const LogEntry& entry : log_) {
        if (entry.level != 1000) continue;
        polls.push_back(entry.message.substr(0, entry.message.find(L". retries count=")));
        EXPECT_EQ(entry.function, "ServiceHelper::Service::Stop");
    }
    // Every poll saw the service stop pending but the last, which saw it stopped.
    ASSERT_GE(polls.size(), 2u);
    EXPECT_EQ(polls.back(), L"service status: 1");
    polls.pop_back();
    for (const std::wstring& poll : polls) EXPECT_EQ(poll, L"service status: 3");
    EXPECT_EQ(State(), StateStopped);
}

TEST_F(ServiceHelperTest, FailuresAreLoggedAndEndWithAFailingExitCode) {
    EXPECT_EQ(Helper({"--service-start"}, {"CORVANE_STAND_IN_EXIT_AT_ONCE=1"}), 1);
    EXPECT_EQ(Outcome(), (std::vector<std::wstring>{L"starting service...", L"service status=1",
                                                    L"couldn't start service. error: " + std::to_wstring(ESRCH)}));
    EXPECT_EQ(log_.back().level, 4000u);

    fs::remove(install_.Path() / "CorvaneService");
    EXPECT_EQ(Helper({"--service-stop"}), 1);
    EXPECT_EQ(Outcome(), (std::vector<std::wstring>{L"stopping service...",
                                                    L"couldn't open service. error: " + std::to_wstring(ENOENT)}));
}

TEST_F(ServiceHelperTest, ReadsItsCommandLineAsTheOptionsParserDoes) {
    const struct {
        std::vector<std::string> arguments;
        std::wstring first;  // the first message; empty for a command line the parser rejects
    } cases[] = {
        {{"--service-start", "--service-stop"}, L"starting service..."},
        {{"--service-stop", "--service-start"}, L"starting service..."},
        {{"--service-sta"}, L"starting service..."},
        {{"words", "--service-stop", "around"}, L"stopping service..."},
        {{"--service"}, L""},
        {{"--service-start=1"}, L""},
        {{"--reboot"}, L""},
        {{"-s"}, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const int code = Helper(c.arguments);
        ASSERT_FALSE(log_.empty());
        if (c.first.empty()) {
            EXPECT_EQ(code, 1);
            ASSERT_EQ(log_.size(), 1u);
            EXPECT_EQ(log_[0].level, 4000u);
            EXPECT_EQ(log_[0].component, L"CorvaneServiceHelper");
            EXPECT_EQ(log_[0].function, "wWinMain");
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(log_[0].message, c.first);
        }
    }
    EXPECT_EQ(State(), StateStopped);
}

}  // namespace
