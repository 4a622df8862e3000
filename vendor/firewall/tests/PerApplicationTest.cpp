// Decisions per program through the packet queue, in this program's own network namespace, with a second host on
// a veth pair: copies of one small program at two paths are two programs to the firewall.

#include "Core.h"
#include "CorvaneTestSupport/NetworkNamespace.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "FirewallTestSupport.h"
#include "NetfilterSupport/Netfilter.h"
#include "PacketFilter.h"
#include "QueueRule.h"
#include "VendorSdk/Firewall.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace FirewallTests {
namespace {

using CorvaneTestSupport::ConnectTcp;
using CorvaneTestSupport::ListenTcp;
using CorvaneTestSupport::PeerNamespace;
using CorvaneTestSupport::RunProgram;
using namespace std::chrono_literals;

class Descriptor {
  public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return descriptor_; }

  private:
    int descriptor_;
};

// Whether this kernel takes the native queue statement; the reason when it does not.
bool NativeQueueAvailable(std::string& reason) {
    Firewall::PacketFilter filter;
    return filter.Run(Firewall::NativeQueueProbeCommands("corvane_queue_probe", 4242), reason);
}

// Every per-program test runs on both queue roads; a road the kernel lacks is skipped.
class PerApplicationTest : public ::testing::TestWithParam<Firewall::QueueRoad> {
  protected:
    void SetUp() override {
        CORVANE_REQUIRE_PRIVATE_NETWORK_NAMESPACE();
        std::string reason;
        if (GetParam() == Firewall::QueueRoad::Native && !NativeQueueAvailable(reason))
            GTEST_SKIP() << "this kernel has no native queue statement (" << reason.substr(0, reason.find('\n')) << ")";
        Firewall::Core::ForceQueueRoadForTesting(GetParam());
        peer_ = std::make_unique<PeerNamespace>();
        ASSERT_TRUE(peer_->Ready()) << peer_->Failure();
        for (const unsigned short port : {8000, 8001}) {
            servers_.push_back(
                std::make_unique<Descriptor>(ListenTcp(peer_->Socket(AF_INET, SOCK_STREAM), "0.0.0.0", port)));
            ASSERT_GE(servers_.back()->Get(), 0);
        }
        for (const char* name : {"first", "second"}) {
            const boost::filesystem::path program = folder_.Path() / name / "probe";
            boost::filesystem::create_directories(program.parent_path());
            boost::filesystem::copy_file(CONNECT_PROBE, program);
            programs_.push_back(program.string());
        }
        core_ = std::make_unique<TestCore>();
        Firewall::Core* core = static_cast<Firewall::Core*>(core_->Handle());
        core->SetClockForTesting([this] { return now_.load(); });
        ASSERT_EQ(core->QueueRoadForTesting(), GetParam());
    }

    void TearDown() override {
        core_.reset();
        Firewall::Core::ForceQueueRoadForTesting(std::nullopt);
    }

    // Runs a copy of the probe against the peer's port; true when it connected.
    bool Probe(std::size_t program, unsigned short port) {
        return RunProgram({programs_[program], peer_->PeerAddress(), std::to_string(port)}) == 0;
    }

    void AddProgramRule(std::size_t program, _FwAction action) {
        const std::u16string path(programs_[program].begin(), programs_[program].end());
        core_->AddRule([&](void* rule) {
            FwIRule_setAction(rule, action);
            FwIRule_setDirection(rule, FW_DIRECTION_OUTBOUND);
            FwIProcess_setPath(FwIRule_getProcess(rule), path.c_str());
        });
    }

    void Update() { ASSERT_EQ(FwCore_Update(core_->Handle()), 1) << core_->LastErrorMessage(); }

    CorvaneTestSupport::TemporaryFolder folder_;
    std::unique_ptr<PeerNamespace> peer_;
    std::vector<std::unique_ptr<Descriptor>> servers_;
    std::vector<std::string> programs_;
    std::atomic<Firewall::Core::Clock::time_point> now_{Firewall::Core::Clock::time_point(std::chrono::hours(1))};
    std::unique_ptr<TestCore> core_;
};

TEST_P(PerApplicationTest, ADenyRuleForOneProgramStopsItsConnectionsAndNotAnothersCopy) {
    ASSERT_TRUE(Probe(0, 8000));
    EXPECT_TRUE(static_cast<Firewall::Core*>(core_->Handle())->QueueBoundForTesting());
    AddProgramRule(0, FW_ACTION_DENY);
    Update();
    EXPECT_FALSE(Probe(0, 8000));
    EXPECT_TRUE(Probe(1, 8000));
    EXPECT_FALSE(Probe(0, 8001));
}

// A copy of the probe listening on a port here, ended with the object.
class ListeningProbe {
  public:
    ListeningProbe(const std::string& program, unsigned short port) {
        const std::string portText = std::to_string(port);
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(ready[1], STDOUT_FILENO);
            ::execl(program.c_str(), program.c_str(), "listen", portText.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(ready[1]);
        char said = 0;
        listening_ = ::read(ready[0], &said, 1) == 1;
        ::close(ready[0]);
    }
    ~ListeningProbe() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool Listening() const { return listening_; }

  private:
    pid_t pid_ = -1;
    bool listening_ = false;
};

TEST_P(PerApplicationTest, AnInboundDenyRuleForOneProgramStopsConnectionsToItsListenerOnly) {
    const ListeningProbe first(programs_[0], 9001);
    const ListeningProbe second(programs_[1], 9002);
    ASSERT_TRUE(first.Listening());
    ASSERT_TRUE(second.Listening());
    const std::u16string path(programs_[0].begin(), programs_[0].end());
    core_->AddRule([&](void* rule) {
        FwIRule_setAction(rule, FW_ACTION_DENY);
        FwIRule_setDirection(rule, FW_DIRECTION_INBOUND);
        FwIProcess_setPath(FwIRule_getProcess(rule), path.c_str());
    });
    Update();
    const auto fromPeer = [&](unsigned short port) {
        Descriptor socket(peer_->Socket(AF_INET, SOCK_STREAM));
        return ConnectTcp(socket.Get(), peer_->LocalAddress(), port, 1000);
    };
    EXPECT_FALSE(fromPeer(9001));
    EXPECT_TRUE(fromPeer(9002));
    // The rule is inbound only: the program still connects out.
    EXPECT_TRUE(Probe(0, 8000));
}

TEST_P(PerApplicationTest, AnAllowRuleBeforeADenyRuleWins) {
    AddProgramRule(0, FW_ACTION_ALLOW);
    const std::string peerAddress = peer_->PeerAddress();
    core_->AddRule([&](void* rule) {
        FwIRule_setAction(rule, FW_ACTION_DENY);
        FwIRule_setProtocol(rule, 6);
        const _FwPortRange ports = Ports(8001, 8001);
        FwIContainer_FwPortRange_Add(FwIRule_getRemotePorts(rule), &ports);
    });
    Update();
    EXPECT_TRUE(Probe(0, 8001));
    EXPECT_FALSE(Probe(1, 8001));
    EXPECT_TRUE(Probe(1, 8000));
}

TEST_P(PerApplicationTest, UnmatchedTrafficIsReportedOncePerProgramAndDirectionWithinTheInterval) {
    FwCore_setDefaultAction(core_->Handle(), FW_ACTION_REPORT);
    Update();
    const auto unmatched = [&] {
        const std::vector<std::string> entries = core_->Journal().Entries();
        return std::count(entries.begin(), entries.end(), std::string("unmatched"));
    };
    EXPECT_TRUE(Probe(1, 8001));
    EXPECT_TRUE(Probe(1, 8001));
    EXPECT_EQ(unmatched(), 1);
    const TrafficRecord last = core_->Journal().LastTraffic();
    EXPECT_EQ(last.path, programs_[1]);
    EXPECT_EQ(last.direction, FW_DIRECTION_OUTBOUND);
    EXPECT_EQ(last.protocol, 6u);
    EXPECT_EQ(last.remotePort, 8001);
    EXPECT_NE(last.localPort, 0);

    now_ = now_.load() + std::chrono::seconds(11);
    EXPECT_TRUE(Probe(1, 8001));
    EXPECT_EQ(unmatched(), 2);
    // Another program is reported on its own.
    EXPECT_TRUE(Probe(0, 8001));
    EXPECT_EQ(unmatched(), 3);
}

std::size_t ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmRSS:") == 0) return std::stoul(line.substr(6));
    return 0;
}

// A user who names a new program for every connection (a copy renamed before each) gets reports, not a growing
// engine: a few real connections, then many more through the seam that names each connection's program.
TEST_P(PerApplicationTest, ReportTimesStayBoundedWhenEveryConnectionNamesAnotherProgram) {
    FwCore_setDefaultAction(core_->Handle(), FW_ACTION_REPORT);
    Update();
    for (int copy = 0; copy < 3; ++copy) {
        const std::string renamed = programs_[1] + "-" + std::to_string(copy);
        boost::filesystem::rename(programs_[1], renamed);
        programs_[1] = renamed;
        EXPECT_TRUE(Probe(1, 8000));
    }
    ASSERT_TRUE(core_->Journal().WaitFor(
        [](const std::vector<std::string>& entries) {
            return std::count(entries.begin(), entries.end(), std::string("unmatched")) == 3;
        },
        5000));

    Firewall::Core* core = static_cast<Firewall::Core*>(core_->Handle());
    core_->Journal().recordUnmatched = false;
    Firewall::QueuedPacket packet;
    packet.flow.local.family = packet.flow.remote.family = AF_INET;
    std::size_t reports = 0;
    core_->Journal().OnUnmatched([&reports] { ++reports; });
    const auto connect = [&](std::size_t first, std::size_t count) {
        NetfilterSupport::Owner owner;
        for (std::size_t number = first; number < first + count; ++number) {
            owner.program = folder_.Path().string() + "/a-program-renamed-for-connection-" + std::to_string(number);
            EXPECT_TRUE(core->DecideForTesting(packet, owner));
        }
    };
    connect(0, 5000);
    const std::size_t before = ResidentKilobytes();
    connect(5000, 100000);
    const std::size_t after = ResidentKilobytes();
    EXPECT_EQ(reports, 105000u) << "every new program is reported";
    EXPECT_LE(core->ReportedProgramsForTesting(), Firewall::Core::ReportedProgramsLimit);
    EXPECT_LT(after - std::min(after, before), 2048u) << "kilobytes the engine grew by";

    // Once the interval has passed the times are dropped, not kept until the limit.
    now_ = now_.load() + Firewall::Core::ReportInterval;
    connect(200000, 1);
    EXPECT_EQ(core->ReportedProgramsForTesting(), 1u);
}

TEST_P(PerApplicationTest, WithProcessChangesMonitoredAReplacedProgramIsUnmatchedAgain) {
    FwCore_setDefaultAction(core_->Handle(), FW_ACTION_DENY);
    AddProgramRule(0, FW_ACTION_ALLOW);
    for (const int32_t monitor : {0, 1}) {
        SCOPED_TRACE(monitor);
        FwCore_setMonitorProcessChanges(core_->Handle(), monitor);
        Update();
        ASSERT_TRUE(Probe(0, 8000));
        // A new file at the same path: another inode, so another executable.
        boost::filesystem::remove(programs_[0]);
        boost::filesystem::copy_file(CONNECT_PROBE, programs_[0]);
        EXPECT_EQ(Probe(0, 8000), monitor == 0);
        EXPECT_FALSE(Probe(1, 8000));
    }
}

// A copy of the probe that stays running and connects to the peer's port whenever asked: a process whose file is
// replaced, renamed or removed under it. Ended with the object.
class RunningProbe {
  public:
    RunningProbe(const std::string& program, const std::string& address, unsigned short port) {
        const std::string portText = std::to_string(port);
        int ask[2];
        int answer[2];
        if (::pipe2(ask, O_CLOEXEC) != 0) return;
        if (::pipe2(answer, O_CLOEXEC) != 0) {
            ::close(ask[0]);
            ::close(ask[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(ask[0], STDIN_FILENO);
            ::dup2(answer[1], STDOUT_FILENO);
            ::execl(program.c_str(), program.c_str(), "repeat", address.c_str(), portText.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(ask[0]);
        ::close(answer[1]);
        ask_ = ask[1];
        answer_ = answer[0];
    }
    ~RunningProbe() {
        if (ask_ >= 0) ::close(ask_);
        if (answer_ >= 0) ::close(answer_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    RunningProbe(const RunningProbe&) = delete;
    RunningProbe& operator=(const RunningProbe&) = delete;

    // True when the running process connected.
    bool Connects() { return Ask('c'); }
    // True when the running process removed its own file.
    bool RemovesItsFile() { return Ask('u'); }
    // True when the running process renamed its own file (to its name with "-moved" added).
    bool RenamesItsFile() { return Ask('m'); }
    // Starts a connection that is given ten seconds (TCP sends its first packet again after one); its answer is
    // read with AnswerWithin: '1' connected, '0' refused, 't' timed out, 'x' another failure.
    bool StartsPatientConnection() { return ::write(ask_, "w", 1) == 1; }
    // The process's next answer, if it gives one within the time.
    std::optional<char> AnswerWithin(int milliseconds) {
        pollfd wait{answer_, POLLIN, 0};
        char said = 0;
        if (::poll(&wait, 1, milliseconds) != 1 || ::read(answer_, &said, 1) != 1) return std::nullopt;
        return said;
    }

  private:
    bool Ask(char what) {
        char said = 0;
        return ::write(ask_, &what, 1) == 1 && ::read(answer_, &said, 1) == 1 && said == '1';
    }

    pid_t pid_ = -1;
    int ask_ = -1;
    int answer_ = -1;
};

// What happens to a program's file after its rule was made, and which process connects afterwards.
enum class FileChange { Unchanged, Upgraded, UpgradedThenRenamedByTheNewProcess, Renamed, Removed, CopiedElsewhere };

const char* NameOf(FileChange change) {
    switch (change) {
        case FileChange::Unchanged:
            return "unchanged";
        case FileChange::Upgraded:
            return "upgraded";
        case FileChange::UpgradedThenRenamedByTheNewProcess:
            return "upgraded, then renamed by the process started from the new file";
        case FileChange::Renamed:
            return "renamed";
        case FileChange::Removed:
            return "removed";
        case FileChange::CopiedElsewhere:
            return "copied elsewhere";
    }
    return "";
}

// A rule follows the program it was made for: a deny rule keeps denying every process that runs the file its path
// named, or that was started from its path, whatever happened to the file since; an allow rule allows what is
// started from its path (and, with process changes monitored, only the file it was made for: an upgrade asks
// again). A copy elsewhere is another program. The table matches the one in this library's README, for both
// settings of process monitoring; upgrades are always done as package managers do, a new file renamed over the
// path, and the process started from the new file may rename that file before its first connection.
TEST_P(PerApplicationTest, ARuleFollowsTheProgramItWasMadeForWhenItsFileChanges) {
    struct Case {
        _FwAction action;
        int32_t monitor;
        FileChange change;
        bool running;  // whether a process started before the change connects after it
        int fresh;     // whether a process started after the change connects; -1 when none can start
    };
    std::vector<Case> cases;
    for (const int32_t monitor : {0, 1}) {
        cases.push_back({FW_ACTION_DENY, monitor, FileChange::Unchanged, false, 0});
        cases.push_back({FW_ACTION_DENY, monitor, FileChange::Upgraded, false, 0});
        cases.push_back({FW_ACTION_DENY, monitor, FileChange::UpgradedThenRenamedByTheNewProcess, false, 0});
        cases.push_back({FW_ACTION_DENY, monitor, FileChange::Renamed, false, 0});
        cases.push_back({FW_ACTION_DENY, monitor, FileChange::Removed, false, -1});
        cases.push_back({FW_ACTION_DENY, monitor, FileChange::CopiedElsewhere, false, 1});
        cases.push_back({FW_ACTION_ALLOW, monitor, FileChange::Unchanged, true, 1});
        cases.push_back({FW_ACTION_ALLOW, monitor, FileChange::Upgraded, true, monitor ? 0 : 1});
        cases.push_back({FW_ACTION_ALLOW, monitor, FileChange::Renamed, false, 0});
        cases.push_back({FW_ACTION_ALLOW, monitor, FileChange::Removed, true, -1});
        cases.push_back({FW_ACTION_ALLOW, monitor, FileChange::CopiedElsewhere, true, 0});
    }
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action == FW_ACTION_DENY ? "deny" : "allow") + ", monitoring " +
                     std::to_string(c.monitor) + ", " + NameOf(c.change));
        // A core of its own for every case: no rule of an earlier case, nor a file it freed, is in the way.
        core_.reset();
        core_ = std::make_unique<TestCore>();
        const boost::filesystem::path folder = folder_.Path() / ("case" + std::to_string(number++));
        boost::filesystem::create_directories(folder / "elsewhere");
        const boost::filesystem::path program = folder / "probe";
        boost::filesystem::copy_file(CONNECT_PROBE, program);
        programs_.push_back(program.string());
        FwCore_setDefaultAction(core_->Handle(), c.action == FW_ACTION_DENY ? FW_ACTION_ALLOW : FW_ACTION_DENY);
        FwCore_setMonitorProcessChanges(core_->Handle(), c.monitor);
        AddProgramRule(programs_.size() - 1, c.action);
        Update();

        RunningProbe running(program.string(), peer_->PeerAddress(), 8000);
        ASSERT_EQ(running.Connects(), c.action == FW_ACTION_ALLOW) << "before the change";
        boost::filesystem::path started = program;
        switch (c.change) {
            case FileChange::Unchanged:
                break;
            case FileChange::Upgraded:
                // As a package manager does: the new file beside the old, then renamed over it.
                boost::filesystem::copy_file(CONNECT_PROBE, folder / "probe.new");
                boost::filesystem::rename(folder / "probe.new", program);
                break;
            case FileChange::UpgradedThenRenamedByTheNewProcess: {
                boost::filesystem::copy_file(CONNECT_PROBE, folder / "probe.new");
                boost::filesystem::rename(folder / "probe.new", program);
                // Started from the new file, which it renames before its first connection: it left the path
                // before the firewall saw it, and its file is not the one compiled with the rule.
                RunningProbe upgraded(program.string(), peer_->PeerAddress(), 8000);
                ASSERT_TRUE(upgraded.RenamesItsFile());
                ASSERT_FALSE(boost::filesystem::exists(program));
                EXPECT_FALSE(upgraded.Connects()) << "the process started from the new file, renamed";
                // And once more from the renamed file, as a fresh process.
                started = folder / "probe-moved";
                break;
            }
            case FileChange::Renamed:
                started = folder / "renamed";
                boost::filesystem::rename(program, started);
                break;
            case FileChange::Removed:
                // By the program itself: a denied program does not free itself that way.
                ASSERT_TRUE(running.RemovesItsFile());
                ASSERT_FALSE(boost::filesystem::exists(program));
                break;
            case FileChange::CopiedElsewhere:
                started = folder / "elsewhere" / "probe";
                boost::filesystem::copy_file(program, started);
                break;
        }
        EXPECT_EQ(running.Connects(), c.running) << "the running process";
        if (c.fresh >= 0) {
            EXPECT_EQ(RunProgram({started.string(), peer_->PeerAddress(), "8000"}) == 0, c.fresh == 1)
                << "a process started after the change";
        }
    }
}

// How many new connections the table dropped because its queue rules were not in place yet (the queue chains'
// last rule, which counts them).
uint64_t HeldBackConnections(const std::string& table) {
    uint64_t held = 0;
    for (const char* chain : {Firewall::QueueChainInbound, Firewall::QueueChainOutbound}) {
        std::string listing;
        if (RunProgram({"nft", "list", "chain", "inet", table, chain}, 0, &listing) != 0) continue;
        const std::string counter = "counter packets ";
        for (std::size_t at = listing.find(counter); at != std::string::npos; at = listing.find(counter, at + 1))
            held += std::stoull(listing.substr(at + counter.size()));
    }
    return held;
}

// What a connection started from the probe met while the table is held before its queue rules: its answer, if
// something decided it, or nothing once the table held it back (it counted the connection); the time-out is
// generous and is not what a passing run waits for.
std::optional<char> DecidedWhileHeld(RunningProbe& probe, const std::string& table) {
    const uint64_t before = HeldBackConnections(table);
    if (!probe.StartsPatientConnection()) return 'x';
    std::optional<char> answer;
    const bool met = CorvaneTestSupport::PollUntil(
        [&] {
            if ((answer = probe.AnswerWithin(10))) return true;
            if (HeldBackConnections(table) <= before) return false;
            answer = probe.AnswerWithin(0);
            return true;
        },
        10s);
    return met ? answer : std::optional<char>('n');
}

// Holds one re-apply of the core (an update of the unchanged state, from a thread of its own) between its new
// table and the table's queue rules, through the engine's seam, until released.
class HeldReapply {
  public:
    HeldReapply(Firewall::Core& core, void* handle) : core_(core) {
        core_.SetBetweenTableAndQueueRuleForTesting([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (released_ || held_) return;
            held_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        });
        updater_ = std::thread([this, handle] { updated_ = FwCore_Update(handle); });
    }
    ~HeldReapply() { Release(); }
    HeldReapply(const HeldReapply&) = delete;
    HeldReapply& operator=(const HeldReapply&) = delete;

    bool Held() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 10s, [this] { return held_; });
    }
    // Lets the re-apply go on and waits for its update's result.
    int32_t Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        if (updater_.joinable()) updater_.join();
        core_.SetBetweenTableAndQueueRuleForTesting(nullptr);
        return updated_;
    }

  private:
    Firewall::Core& core_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
    std::atomic<int32_t> updated_{0};
    std::thread updater_;
};

// While a table is being replaced and is not yet followed by its queue rules, no new connection is decided by the
// default action: a running denied program and a fresh process of it do not connect, and the reader refuses them
// once the re-apply goes on; with the default deny, an allowed program's connection waits and then goes through.
// The re-apply is an update of the unchanged state (an unchanged adapter no longer re-applies anything).
TEST_P(PerApplicationTest, AReapplyHeldBeforeItsQueueRulesLeavesEveryNewConnectionToTheReader) {
    struct Case {
        const char* name;
        _FwAction rule;
        _FwAction defaultAction;
    };
    for (const Case& c : {Case{"a denied program, default allow", FW_ACTION_DENY, FW_ACTION_ALLOW},
                          Case{"an allowed program, default deny", FW_ACTION_ALLOW, FW_ACTION_DENY}}) {
        SCOPED_TRACE(c.name);
        core_.reset();
        core_ = std::make_unique<TestCore>();
        FwCore_setDefaultAction(core_->Handle(), c.defaultAction);
        AddProgramRule(0, c.rule);
        Update();
        auto* core = static_cast<Firewall::Core*>(core_->Handle());
        const char readers = c.rule == FW_ACTION_ALLOW ? '1' : '0';
        const char defaults = c.rule == FW_ACTION_ALLOW ? '0' : '1';

        RunningProbe running(programs_[0], peer_->PeerAddress(), 8000);
        ASSERT_EQ(running.Connects(), c.rule == FW_ACTION_ALLOW) << "before the re-apply";
        HeldReapply held(*core, core_->Handle());
        ASSERT_TRUE(held.Held());
        const std::optional<char> runningMet = DecidedWhileHeld(running, core->Table());
        RunningProbe fresh(programs_[0], peer_->PeerAddress(), 8000);
        const std::optional<char> freshMet = DecidedWhileHeld(fresh, core->Table());
        EXPECT_NE(runningMet, std::optional<char>(defaults)) << "the running process, decided by the default action";
        EXPECT_NE(freshMet, std::optional<char>(defaults)) << "a fresh process, decided by the default action";
        EXPECT_EQ(held.Release(), 1) << core_->LastErrorMessage();
        EXPECT_EQ(runningMet ? *runningMet : running.AnswerWithin(15000).value_or('n'), readers)
            << "the running process, after the re-apply";
        EXPECT_EQ(freshMet ? *freshMet : fresh.AnswerWithin(15000).value_or('n'), readers)
            << "the fresh process, after the re-apply";
    }
}

// Link and address messages that change nothing the table is made of apply nothing again: the link's unchanged
// address set once more, and a new alias (which the engine reports). An adapter a profile names, appearing,
// changes the table, which is applied again.
TEST_P(PerApplicationTest, AnAdapterChangeAppliesTheTableAgainOnlyWhenTheTableChanges) {
    const PeerNamespace* peer = peer_.get();
    core_->AddProfile("corvane-veth3", [&](void* profile) {
        const _FwZone zone = Zone("10.203.0.2", 128, FW_ACTION_DENY);
        FwIContainer_FwZone_Add(FwIProfile_getZones(profile), &zone);
    });
    AddProgramRule(0, FW_ACTION_DENY);
    Update();
    auto* core = static_cast<Firewall::Core*>(core_->Handle());
    const Firewall::Core::AppliesForTesting before = core->CountsForTesting();

    const std::string changed = "changed " + peer->LocalName() + " " + peer->LocalName();
    const auto reported = [&](const std::vector<std::string>& entries) {
        return std::count(entries.begin(), entries.end(), changed);
    };
    const auto earlier = reported(core_->Journal().Entries());
    std::string output;
    ASSERT_EQ(
        RunProgram({"ip", "address", "replace", std::string(peer->LocalAddress()) + "/24", "dev", peer->LocalName()}, 0,
                   &output),
        0)
        << output;
    // Messages come in order: once the alias is reported, the address message before it was handled too.
    ASSERT_EQ(RunProgram({"ip", "link", "set", "dev", peer->LocalName(), "alias", "marked"}, 0, &output), 0) << output;
    ASSERT_TRUE(core_->Journal().WaitFor(
        [&](const std::vector<std::string>& entries) { return reported(entries) > earlier; }, 10000));
    EXPECT_GT(core->CountsForTesting().adapterChanges, before.adapterChanges);
    EXPECT_EQ(core->CountsForTesting().tables, before.tables) << "tables applied for changes that changed nothing";
    EXPECT_FALSE(Probe(0, 8000));
    EXPECT_TRUE(Probe(1, 8000));

    PeerNamespace zoned("corvane-veth3", 3);
    ASSERT_TRUE(zoned.Ready()) << zoned.Failure();
    ASSERT_TRUE(core->WaitForCountsForTesting(
        [&](const Firewall::Core::AppliesForTesting& counts) { return counts.tables > before.tables; }, 10s));
    Descriptor local(ListenTcp(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), "0.0.0.0", 9003));
    Descriptor fromZoned(zoned.Socket(AF_INET, SOCK_STREAM));
    EXPECT_FALSE(ConnectTcp(fromZoned.Get(), zoned.LocalAddress(), 9003, 2000)) << "the new adapter's zone";
    EXPECT_FALSE(Probe(0, 8000));
}

// What a deny rule learned of its path's files outlives an update that keeps the rule (the same path and
// direction), wherever the rule now stands in the list: a program that renamed its file is still denied after
// another rule is put before it.
TEST_P(PerApplicationTest, ADeniedProgramThatRenamedItsFileStaysDeniedAfterAnUpdateThatKeepsItsRule) {
    AddProgramRule(0, FW_ACTION_DENY);
    Update();
    RunningProbe running(programs_[0], peer_->PeerAddress(), 8000);
    ASSERT_FALSE(running.Connects());
    ASSERT_TRUE(running.RenamesItsFile());
    ASSERT_FALSE(running.Connects()) << "renamed, before the update";

    void* unrelated = FwCore_CreateRule(core_->Handle(), nullptr);
    FwIRule_setAction(unrelated, FW_ACTION_DENY);
    FwIRule_setProtocol(unrelated, 6);
    const _FwPortRange ports = Ports(9999, 9999);
    FwIContainer_FwPortRange_Add(FwIRule_getRemotePorts(unrelated), &ports);
    FwCore_LockRules(core_->Handle());
    FwIContainer_FwIRule_Insert(FwCore_getRuleList(core_->Handle()), unrelated, 0);
    FwCore_UnlockRules(core_->Handle());
    FwIRule_Destroy(unrelated);
    Update();

    EXPECT_FALSE(running.Connects()) << "the running process";
    EXPECT_NE(RunProgram({programs_[0] + "-moved", peer_->PeerAddress(), "8000"}), 0) << "a fresh process";
    EXPECT_TRUE(Probe(1, 8000)) << "another program";
}

TEST_P(PerApplicationTest, AProgramsConnectionIsJudgedBeforeTheProxiesRedirectAndTheirMarkPasses) {
    Descriptor proxy(ListenTcp(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), "127.0.0.1", 9100));
    ASSERT_GE(proxy.Get(), 0);
    std::string output;
    ASSERT_EQ(RunProgram({"nft",
                          "add table ip test_proxy; add chain ip test_proxy output { type nat hook output "
                          "priority -100; }; add rule ip test_proxy output tcp dport 8000 redirect to :9100"},
                         0, &output),
              0)
        << output;
    AddProgramRule(0, FW_ACTION_DENY);
    Update();
    EXPECT_FALSE(Probe(0, 8000));
    EXPECT_TRUE(Probe(1, 8000));
    Descriptor marked(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const uint32_t mark = NetfilterSupport::ProxyUpstreamMark;
    ASSERT_EQ(::setsockopt(marked.Get(), SOL_SOCKET, SO_MARK, &mark, sizeof(mark)), 0);
    EXPECT_TRUE(ConnectTcp(marked.Get(), peer_->PeerAddress(), 8000, 2000));
    RunProgram({"nft", "delete", "table", "ip", "test_proxy"});
}

TEST_P(PerApplicationTest, WithoutAQueueReaderQueuedTrafficPassesWhileZonesStillDecide) {
    PeerNamespace zoned("corvane-veth1", 1);
    ASSERT_TRUE(zoned.Ready()) << zoned.Failure();
    // The profile's adapter is in the engine's list once it was reported.
    const std::string created = "created " + zoned.LocalName();
    ASSERT_TRUE(core_->Journal().WaitFor(
        [&](const std::vector<std::string>& entries) {
            return std::find(entries.begin(), entries.end(), created) != entries.end();
        },
        10000));
    Descriptor local(ListenTcp(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), "0.0.0.0", 9000));
    const std::string zonedAddress = zoned.PeerAddress();
    core_->AddProfile(zoned.LocalName(), [&](void* profile) {
        const _FwZone zone = Zone(zonedAddress.c_str(), 128, FW_ACTION_DENY);
        FwIContainer_FwZone_Add(FwIProfile_getZones(profile), &zone);
    });
    AddProgramRule(0, FW_ACTION_DENY);
    Update();
    ASSERT_FALSE(Probe(0, 8000));
    static_cast<Firewall::Core*>(core_->Handle())->ReleaseQueueForTesting();
    EXPECT_TRUE(Probe(0, 8000));
    Descriptor fromZoned(zoned.Socket(AF_INET, SOCK_STREAM));
    EXPECT_FALSE(ConnectTcp(fromZoned.Get(), zoned.LocalAddress(), 9000, 700));
}

TEST_P(PerApplicationTest, NoCallbackComesAfterTheCoreIsDestroyedWhileConnectionsAreQueued) {
    FwCore_setDefaultAction(core_->Handle(), FW_ACTION_REPORT);
    Update();
    // A callback that updates the core, as the module's may, while the core is being destroyed.
    void* handle = core_->Handle();
    core_->Journal().OnUnmatched([handle] { FwCore_Update(handle); });
    std::atomic<bool> running{true};
    std::thread connections([&] {
        for (unsigned step = 0; running; ++step) {
            now_ = now_.load() + std::chrono::seconds(11);
            Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            ConnectTcp(socket.Get(), peer_->PeerAddress(), 8001, 200);
        }
    });
    ASSERT_TRUE(core_->Journal().WaitFor(
        [](const std::vector<std::string>& entries) {
            return std::count(entries.begin(), entries.end(), std::string("unmatched")) >= 3;
        },
        10000));
    core_->Destroy();
    const std::size_t count = core_->Journal().Entries().size();
    // Nothing more happens within a while: a callback after the destroy would have had as long as those before it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    running = false;
    connections.join();
    EXPECT_EQ(core_->Journal().Entries().size(), count);
}

INSTANTIATE_TEST_SUITE_P(QueueRoads, PerApplicationTest,
                         ::testing::Values(Firewall::QueueRoad::Native, Firewall::QueueRoad::Xtables),
                         [](const ::testing::TestParamInfo<Firewall::QueueRoad>& info) {
                             return std::string(Firewall::NameOf(info.param));
                         });

// Left to itself, a core takes the native road where the kernel has the statement and the xtables road elsewhere.
TEST(QueueRoadTest, TheNativeStatementIsTakenWhereTheKernelHasIt) {
    CORVANE_REQUIRE_PRIVATE_NETWORK_NAMESPACE();
    std::string reason;
    const bool native = NativeQueueAvailable(reason);
    TestCore core;
    Firewall::Core* engine = static_cast<Firewall::Core*>(core.Handle());
    EXPECT_EQ(engine->QueueRoadForTesting(), native ? Firewall::QueueRoad::Native : Firewall::QueueRoad::Xtables);
    EXPECT_NE(CorvaneTestSupport::RunProgram({"nft", "list", "table", "inet", engine->Table()}), 0)
        << "the engine's probe leaves no table behind";
}

}  // namespace
}  // namespace FirewallTests
