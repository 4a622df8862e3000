// Decisions per program through the packet queue, in this program's own network namespace, with a second host on
// a veth pair: copies of one small program at two paths are two programs to the firewall.

#include "Core.h"
#include "CorvaneTestSupport/NetworkNamespace.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "FirewallTestSupport.h"
#include "NetfilterSupport/Netfilter.h"
#include "VendorSdk/Firewall.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace FirewallTests {
namespace {

using CorvaneTestSupport::ConnectTcp;
using CorvaneTestSupport::ListenTcp;
using CorvaneTestSupport::PeerNamespace;
using CorvaneTestSupport::RunProgram;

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

class PerApplicationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CORVANE_REQUIRE_PRIVATE_NETWORK_NAMESPACE();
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
    }

    void TearDown() override { core_.reset(); }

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

TEST_F(PerApplicationTest, ADenyRuleForOneProgramStopsItsConnectionsAndNotAnothersCopy) {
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

TEST_F(PerApplicationTest, AnInboundDenyRuleForOneProgramStopsConnectionsToItsListenerOnly) {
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

TEST_F(PerApplicationTest, AnAllowRuleBeforeADenyRuleWins) {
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

TEST_F(PerApplicationTest, UnmatchedTrafficIsReportedOncePerProgramAndDirectionWithinTheInterval) {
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

TEST_F(PerApplicationTest, WithProcessChangesMonitoredAReplacedProgramIsUnmatchedAgain) {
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

TEST_F(PerApplicationTest, AProgramsConnectionIsJudgedBeforeTheProxiesRedirectAndTheirMarkPasses) {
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

TEST_F(PerApplicationTest, WithoutAQueueReaderQueuedTrafficPassesWhileZonesStillDecide) {
    PeerNamespace zoned("corvane-veth1", 1);
    ASSERT_TRUE(zoned.Ready()) << zoned.Failure();
    ASSERT_TRUE(core_->Journal().WaitForQuietAfter("created " + zoned.LocalName(), 500, 10000));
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

TEST_F(PerApplicationTest, NoCallbackComesAfterTheCoreIsDestroyedWhileConnectionsAreQueued) {
    FwCore_setDefaultAction(core_->Handle(), FW_ACTION_REPORT);
    Update();
    // A callback that updates the core, as the module's may, while the core is being destroyed.
    void* handle = core_->Handle();
    core_->Journal().onUnmatched = [handle] { FwCore_Update(handle); };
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
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    running = false;
    connections.join();
    EXPECT_EQ(core_->Journal().Entries().size(), count);
}

}  // namespace
}  // namespace FirewallTests
