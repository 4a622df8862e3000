#include "Pop3ProxyTestSupport.h"

#include "CorvaneTestSupport/NetworkNamespace.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

namespace Pop3ProxyTest {
namespace {

using CorvaneTestSupport::PeerNamespace;
using CorvaneTestSupport::Pop3TestServer;
using CorvaneTestSupport::RunProgram;

bool TableExists() { return RunProgram({"nft", "list", "table", "inet", "corvane_pop3"}) == 0; }

// A mail program connecting to the server on the second host's port 110 reaches the proxy through its redirect;
// the proxy's own connection to that server passes, and the clean-up takes the table away.
TEST(Pop3ProxyTransparent, ConnectionsToPort110AreInterceptedAndTheTableGoesAtCleanup) {
    CORVANE_REQUIRE_PRIVATE_NETWORK_NAMESPACE();
    PeerNamespace peer("corvane-pop0", 7);
    ASSERT_TRUE(peer.Ready()) << peer.Failure();
    Pop3TestServer::Options options;
    options.messages = {"Subject: intercepted\r\n\r\n.dot\r\n"};
    options.socket = peer.Socket(AF_INET, SOCK_STREAM);
    options.address = peer.PeerAddress();
    options.port = 110;
    {
        ProxyFixture proxy(options, {{"CORVANE_POP3_PROXY_UPSTREAM", ""}});
        ASSERT_TRUE(proxy.Started());
        EXPECT_TRUE(TableExists());
        Client client(110, peer.PeerAddress());
        ASSERT_TRUE(client.Connected());
        EXPECT_EQ(client.Line(), "+OK POP3 test server ready\r\n");
        client.Send("RETR 1\r\n");
        EXPECT_EQ(client.MultiLine(), "+OK " + std::to_string(options.messages[0].size()) + " octets\r\n" +
                                          Pop3TestServer::Stuffed(options.messages[0]));
        ASSERT_EQ(proxy.callbacks.Seen().size(), 1u);
        EXPECT_EQ(proxy.callbacks.Seen()[0].content, options.messages[0]);
        // One session at the server, from this host: the proxy's connection was not redirected back to itself.
        EXPECT_EQ(proxy.server->Sessions(), 1);
        EXPECT_EQ(proxy.server->LastPeer(), peer.LocalAddress());

        // Straight to the listener, with no fixed upstream: nowhere to go.
        Client direct(proxy.Port());
        ASSERT_TRUE(direct.Connected());
        EXPECT_TRUE(direct.ClosedWithin(5000));
        proxy.library.cleanup();
        EXPECT_FALSE(TableExists());
    }
}

}  // namespace
}  // namespace Pop3ProxyTest
