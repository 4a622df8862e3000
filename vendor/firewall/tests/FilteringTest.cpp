// The engine's table at work, in this program's own network namespace, with a second host on a veth pair.

#include "CorvaneTestSupport/NetworkNamespace.h"
#include "FirewallTestSupport.h"
#include "NetfilterSupport/Netfilter.h"
#include "VendorSdk/Firewall.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

namespace FirewallTests {
namespace {

using CorvaneTestSupport::ConnectTcp;
using CorvaneTestSupport::ListenTcp;
using CorvaneTestSupport::PeerNamespace;
using CorvaneTestSupport::RunProgram;

// Judges the engine's table by real TCP connections between this namespace and the peer's. A
// fixture test starts with listeners on both sides and a fresh core, changes rules, profiles or
// settings, and loads them with Update. It then tries ToPeer and FromPeer to see which connections
// are still made. Many tests first make a connection that must succeed, so that a later failure
// can be put down to the table. The core is destroyed before the peer and the listeners, and
// TearDown then checks that its table went with it.
const char* const Table = "corvane_firewall";
// Milliseconds allowed to a connection that should be made. It is generous because a success
// returns early, while a dropped connection costs its whole wait.
const int Answering = 2000;
// A connection the table drops never answers; one it rejects fails at once. Either way it is not made within this.
const int Blocked = 700;

// Owns one descriptor and closes it at the end of its scope. Copying is ruled out because two
// owners would close the same number twice. A negative descriptor from a failed call is held but
// not closed, so the caller can test it with Get.
class Socket {
  public:
    explicit Socket(int descriptor) : descriptor_(descriptor) {}
    ~Socket() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Get() const { return descriptor_; }

  private:
    int descriptor_;
};

// Runs nft with the given arguments and returns its output whether or not it succeeded. A caller
// that cares about failure passes a status, where 0 is success.
std::string Nft(const std::vector<std::string>& arguments, int* status = nullptr) {
    std::vector<std::string> command = {"nft"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::string output;
    const int result = RunProgram(command, 0, &output);
    if (status) *status = result;
    return output;
}

// A table the test makes itself, removed when the test ends.
class OwnTable {
  public:
    // The content is put right behind the table's name in a single nft argument, so it must begin
    // with "; " to start further statements. Left empty, it gives a bare table.
    OwnTable(const std::string& family, const std::string& name, const std::string& content = std::string())
        : family_(family), name_(name) {
        std::string output;
        status_ = RunProgram({"nft", "add table " + family + " " + name + content}, 0, &output);
    }
    ~OwnTable() { RunProgram({"nft", "delete", "table", family_, name_}); }
    bool Made() const { return status_ == 0; }

  private:
    std::string family_;
    std::string name_;
    int status_ = -1;
};

// nft ends with status 0 only if it could list the table, so the exit status answers the question
// and the output is dropped.
bool TableExists(const std::string& name) {
    int status = -1;
    Nft({"list", "table", "inet", name}, &status);
    return status == 0;
}

class FilteringTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CORVANE_REQUIRE_PRIVATE_NETWORK_NAMESPACE();
        peer_ = std::make_unique<PeerNamespace>();
        ASSERT_TRUE(peer_->Ready()) << peer_->Failure();
        // Two ports, so that a rule for one can be seen to leave the other alone.
        for (const unsigned short port : {8000, 8001}) {
            peerServers_.push_back(
                std::make_unique<Socket>(ListenTcp(peer_->Socket(AF_INET, SOCK_STREAM), "0.0.0.0", port)));
            ASSERT_GE(peerServers_.back()->Get(), 0);
        }
        localServer_ =
            std::make_unique<Socket>(ListenTcp(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), "0.0.0.0", 9000));
        ASSERT_GE(localServer_->Get(), 0);
        // Made last, so the veth pair is already there when the engine first lists the adapters.
        core_ = std::make_unique<TestCore>();
    }

    void TearDown() override {
        // The core has to go before the look at the tables, since destroying it is what removes
        // its table. In a skipped test the pointer is empty and the reset does nothing.
        core_.reset();
        if (!::testing::Test::IsSkipped()) {
            EXPECT_FALSE(TableExists(Table)) << "the engine's table outlived its core";
        }
    }

    // A connection from here to the peer.
    bool ToPeer(unsigned short port, int milliseconds = Answering) {
        // A new socket for each attempt, closed on return: the answer says only whether a
        // connection could be made at that moment.
        Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        return ConnectTcp(socket.Get(), peer_->PeerAddress(), port, milliseconds);
    }
    // A connection from the peer to here.
    bool FromPeer(unsigned short port, int milliseconds = Answering) {
        // A socket stays in the namespace it was created in, so this one connects as the peer
        // although the call is made here.
        Socket socket(peer_->Socket(AF_INET, SOCK_STREAM));
        return ConnectTcp(socket.Get(), peer_->LocalAddress(), port, milliseconds);
    }

    // A failed ASSERT leaves only this helper, not the test that called it, so the test's later
    // checks still run.
    void Update() { ASSERT_EQ(FwCore_Update(core_->Handle()), 1) << core_->LastErrorMessage(); }

    // Denies outbound TCP to one port of the peer alone: prefix 128 is the full address,
    // 10.x.y.z/32 in IPv4 terms. The rule is only put in the list, so Update has to follow.
    void AddDenyPeerPort(unsigned short port) {
        const std::string peerAddress = peer_->PeerAddress();
        core_->AddRule([&](void* rule) {
            FwIRule_setAction(rule, FW_ACTION_DENY);
            FwIRule_setProtocol(rule, 6);
            FwIRule_setDirection(rule, FW_DIRECTION_OUTBOUND);
            const _FwNetwork network = Network(peerAddress.c_str(), 128);
            FwIContainer_FwNetwork_Add(FwIRule_getRemoteNetworks(rule), &network);
            const _FwPortRange ports = Ports(port, port);
            FwIContainer_FwPortRange_Add(FwIRule_getRemotePorts(rule), &ports);
        });
    }

    std::unique_ptr<PeerNamespace> peer_;
    std::vector<std::unique_ptr<Socket>> peerServers_;
    std::unique_ptr<Socket> localServer_;
    std::unique_ptr<TestCore> core_;
};

TEST_F(FilteringTest, ADenyRuleStopsTheConnectionToItsPortOnly) {
    ASSERT_TRUE(ToPeer(8000));
    AddDenyPeerPort(8000);
    Update();
    EXPECT_TRUE(TableExists(Table));
    EXPECT_FALSE(ToPeer(8000, Blocked));
    EXPECT_TRUE(ToPeer(8001));
    // The rule is outbound and for port 8000, so a connection the peer opens to port 9000 is not
    // touched.
    EXPECT_TRUE(FromPeer(9000));
}

TEST_F(FilteringTest, RulesMergedIntoOneLookupEachStillDecide) {
    // Two neighbouring deny rules become one lookup of address and port pairs. Both ports are
    // tried because an element lost in the merge would leave one of them open.
    AddDenyPeerPort(8000);
    AddDenyPeerPort(8001);
    Update();
    EXPECT_FALSE(ToPeer(8000, Blocked));
    EXPECT_FALSE(ToPeer(8001, Blocked));
    EXPECT_TRUE(FromPeer(9000));
}

TEST_F(FilteringTest, ARefusedUpdateLeavesThePreviousTableInForce) {
    AddDenyPeerPort(8000);
    Update();
    core_->AddRule([](void* rule) {
        FwIRule_setProtocol(rule, 6);
        const _FwPortRange ports = Ports(100, 10);
        FwIContainer_FwPortRange_Add(FwIRule_getLocalPorts(rule), &ports);
    });
    EXPECT_EQ(FwCore_Update(core_->Handle()), 0);
    EXPECT_NE(core_->LastErrorMessage().find("100-10"), std::string::npos) << core_->LastErrorMessage();
    EXPECT_FALSE(ToPeer(8000, Blocked));
    // Port 8000 closed and 8001 open is exactly the table from before, neither emptied nor
    // replaced by one that denies everything.
    EXPECT_TRUE(ToPeer(8001));

    // The bad rule went with the refusal, or this update would fail as well. Port 8001 has no rule
    // of its own and so shows the new default action.
    FwCore_setDefaultAction(core_->Handle(), FW_ACTION_DENY);
    Update();
    EXPECT_FALSE(ToPeer(8001, Blocked));
}

TEST_F(FilteringTest, ADenyZoneOnTheAdapterStopsEverythingFromThePeer) {
    ASSERT_TRUE(FromPeer(9000));
    const std::string peerAddress = peer_->PeerAddress();
    // The profile is tied to the adapter by its name, so it has to be given the local end of the
    // veth pair.
    core_->AddProfile(peer_->LocalName(), [&](void* profile) {
        const _FwZone zone = Zone(peerAddress.c_str(), 128, FW_ACTION_DENY);
        FwIContainer_FwZone_Add(FwIProfile_getZones(profile), &zone);
    });
    Update();
    EXPECT_FALSE(FromPeer(9000, Blocked));
    // A zone is not bound to a direction as a rule can be: connections opened from here to the
    // peer fail too.
    EXPECT_FALSE(ToPeer(8001, Blocked));
    // Loopback is never filtered.
    Socket local(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    EXPECT_TRUE(ConnectTcp(local.Get(), "127.0.0.1", 9000, Answering));
}

TEST_F(FilteringTest, ADefaultDenyBlocksNewConnectionsWhileLoopbackWorks) {
    Socket established(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Connected before the default action becomes deny, so the table finds this connection already
    // established.
    ASSERT_TRUE(ConnectTcp(established.Get(), peer_->PeerAddress(), 8001, Answering));
    FwCore_setDefaultAction(core_->Handle(), FW_ACTION_DENY);
    Update();
    EXPECT_FALSE(ToPeer(8001, Blocked));
    EXPECT_FALSE(FromPeer(9000, Blocked));
    Socket local(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    EXPECT_TRUE(ConnectTcp(local.Get(), "127.0.0.1", 9000, Answering));
    // A connection made before goes on.
    EXPECT_EQ(::send(established.Get(), "x", 1, MSG_NOSIGNAL), 1);
}

TEST_F(FilteringTest, DisablingRemovesTheTableAndLeavesOtherTablesAlone) {
    // Stands for a table of another program, in the same inet family as the engine's, to show that
    // only the engine's own is removed.
    const OwnTable own("inet", "test_own");
    ASSERT_TRUE(own.Made());
    AddDenyPeerPort(8000);
    Update();
    ASSERT_TRUE(TableExists(Table));
    // The deny rule stays in the core while the engine is disabled. Port 8000 opens because the
    // table is gone, not because the rule is.
    FwCore_setEnabled(core_->Handle(), 0);
    Update();
    EXPECT_FALSE(TableExists(Table));
    EXPECT_TRUE(ToPeer(8000));
    EXPECT_TRUE(TableExists("test_own"));
    FwCore_setEnabled(core_->Handle(), 1);
    Update();
    EXPECT_TRUE(TableExists(Table));
    // Destroying the core while it is enabled must remove the table as well. TearDown's own reset
    // then finds an empty pointer.
    core_.reset();
    EXPECT_FALSE(TableExists(Table));
    EXPECT_TRUE(TableExists("test_own"));
}

TEST_F(FilteringTest, AScanOfAHundredPortsGetsThePeerBlocked) {
    FwCore_setBlockPortScans(core_->Handle(), 1);
    Update();
    ASSERT_TRUE(FromPeer(9000));
    std::vector<std::unique_ptr<Socket>> probes;
    // A hundred different ports, 20000 to 20099, none with a listener. Each attempt gets a wait of
    // 0 ms and its result is ignored, as the attempts themselves are what counts.
    for (unsigned short port = 20000; port < 20100; ++port) {
        probes.push_back(std::make_unique<Socket>(peer_->Socket(AF_INET, SOCK_STREAM)));
        ConnectTcp(probes.back()->Get(), peer_->LocalAddress(), port, 0);
    }
    EXPECT_NE(Nft({"list", "set", "inet", Table, "scanners_ipv4"}).find(peer_->PeerAddress()), std::string::npos);
    // Port 9000 answered before the scan, so it is now the peer's address that is blocked and not
    // the port.
    EXPECT_FALSE(FromPeer(9000, Blocked));
}

TEST_F(FilteringTest, WithoutConnectionSharingForwardedTrafficIsDropped) {
    {
        // The inner block closes the stream, which writes the 1 out before any connection has to
        // be forwarded.
        std::ofstream forwarding("/proc/sys/net/ipv4/ip_forward");
        forwarding << "1\n";
    }
    PeerNamespace second("corvane-veth1", 1);
    ASSERT_TRUE(second.Ready()) << second.Failure();
    Socket server(ListenTcp(second.Socket(AF_INET, SOCK_STREAM), "0.0.0.0", 8500));
    ASSERT_GE(server.Get(), 0);
    // Connects from the first peer to the second one's address, so the packets cross this
    // namespace without ending in it.
    const auto throughHere = [&](int milliseconds) {
        Socket socket(peer_->Socket(AF_INET, SOCK_STREAM));
        return ConnectTcp(socket.Get(), second.PeerAddress(), 8500, milliseconds);
    };
    // Sharing is turned on first to show that routing between the peers works; the later failure
    // is then due to the setting.
    FwCore_setIcsEnabled(core_->Handle(), 1);
    Update();
    EXPECT_TRUE(throughHere(Answering));
    FwCore_setIcsEnabled(core_->Handle(), 0);
    Update();
    EXPECT_FALSE(throughHere(Blocked));
    std::ofstream("/proc/sys/net/ipv4/ip_forward") << "0\n";
}

TEST_F(FilteringTest, AConnectionIsJudgedBeforeTheProxiesRedirectAndTheirMarkPasses) {
    // The test's own redirect, as the proxies make theirs: the peer's port 8000 to a listener here.
    Socket proxy(ListenTcp(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), "127.0.0.1", 9100));
    ASSERT_GE(proxy.Get(), 0);
    // The redirect rewrites the port from 8000 to 9100. A deny rule for 8000 can only match if the
    // engine's table sees the connection before that, which is what this test pins down.
    const OwnTable redirect("ip", "test_proxy",
                            "; add chain ip test_proxy output { type nat hook output priority -100; }; add rule ip "
                            "test_proxy output tcp dport 8000 redirect to :9100");
    ASSERT_TRUE(redirect.Made());
    // Without the engine's table the redirect takes the connection.
    ASSERT_TRUE(ToPeer(8000));

    AddDenyPeerPort(8000);
    Update();
    EXPECT_FALSE(ToPeer(8000, Blocked));

    Socket marked(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The mark has to be on the socket before it connects, so that the first packet carries it
    // past the deny rule. The redirect here does not look at marks, so the connection ends at the
    // listener on 9100.
    const uint32_t mark = NetfilterSupport::ProxyUpstreamMark;
    ASSERT_EQ(::setsockopt(marked.Get(), SOL_SOCKET, SO_MARK, &mark, sizeof(mark)), 0);
    EXPECT_TRUE(ConnectTcp(marked.Get(), peer_->PeerAddress(), 8000, Answering));
}

TEST(FilteringNames, AnAdapterNameWithAQuoteAndASemicolonGetsItsZoneAndNothingElse) {
    CORVANE_REQUIRE_PRIVATE_NETWORK_NAMESPACE();
    // The name holds both kinds of quote and a semicolon, each with a meaning in nft's syntax. The
    // peer needs this name from the start, so the test does its own setup instead of using the
    // fixture.
    const std::string name = "cv'x;y\"z";
    PeerNamespace peer(name, 2);
    ASSERT_TRUE(peer.Ready()) << peer.Failure();
    Socket server(ListenTcp(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), "0.0.0.0", 9000));
    const OwnTable own("inet", "test_own");
    ASSERT_TRUE(own.Made());
    TestCore core;
    const std::string peerAddress = peer.PeerAddress();
    core.AddProfile(name, [&](void* profile) {
        const _FwZone zone = Zone(peerAddress.c_str(), 128, FW_ACTION_DENY);
        FwIContainer_FwZone_Add(FwIProfile_getZones(profile), &zone);
    });
    ASSERT_EQ(FwCore_Update(core.Handle()), 1) << core.LastErrorMessage();
    Socket fromPeer(peer.Socket(AF_INET, SOCK_STREAM));
    EXPECT_FALSE(ConnectTcp(fromPeer.Get(), peer.LocalAddress(), 9000, Blocked));
    // The whole listing is compared, so a table that the name had caused to be added or removed
    // would show.
    EXPECT_EQ(Nft({"list", "tables"}), "table inet test_own\ntable inet corvane_firewall\n");
}

}  // namespace
}  // namespace FirewallTests
