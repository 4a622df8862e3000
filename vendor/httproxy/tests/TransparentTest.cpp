// The transparent redirect, in this program's own network namespace with a web site on a veth peer's port 80.

#include "HttpProxyTestSupport.h"
#include "RedirectTable.h"

#include "CorvaneTestSupport/NetworkNamespace.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

using namespace HttpProxyTest;
using CorvaneTestSupport::PeerNamespace;
using CorvaneTestSupport::RunProgram;
using CorvaneTestSupport::ScopedEnvironment;
using CorvaneTestSupport::SoapTestServer;

namespace {

// Tells by nft's result alone whether the proxy's table is loaded: 0 counts as present, anything
// else as absent. The tests ask while a proxy runs and again after it ends.
bool TableExists() {
    std::string output;
    return RunProgram({"nft", "list", "table", "inet", HttpProxy::RedirectTable::TableName}, 0, &output) == 0;
}

// One request as the callback saw it, copied into strings of its own so the checks after the
// exchanges need none of the callback's pointers.
struct Seen {
    std::string url;
    std::string host;
    std::string destination;
    std::wstring program;
};

}  // namespace

TEST(HttpProxyTransparent, InterceptsPlainRequestsToTheSiteTheProgramConnectedTo) {
    CORVANE_REQUIRE_PRIVATE_NETWORK_NAMESPACE();
    // Set before the proxy is created, as the other test does with "off"; this value goes with a
    // table that exists, that one with none.
    ScopedEnvironment netfilter("CORVANE_NETFILTER", "on");
    PeerNamespace peer;
    ASSERT_TRUE(peer.Ready()) << peer.Failure();
    SoapTestServer site(peer.Socket(AF_INET, SOCK_STREAM), peer.PeerAddress(), 80);
    SoapTestServer::Answer home;
    home.body = "home";
    // The two paths answer with different bodies, so a body alone shows which request reached the
    // site.
    site.Enqueue("/", home);
    SoapTestServer::Answer other;
    other.body = "other";
    site.Enqueue("/other", other);

    // The callback holds both by reference. Declared before the proxy, they are destroyed after
    // it, also when a failed ASSERT leaves the test early.
    std::mutex mutex;
    std::vector<Seen> seen;
    // Held by pointer so the test can end the proxy before its own end and then look for the
    // table.
    auto proxy = std::make_unique<RunningProxy>(std::vector<uint16_t>{80},
                                                [&](const _BdpMessageInterface& table, _BdpMessage message) {
                                                    // Answers reach this callback too; skipping them
                                                    // leaves two entries in the list while the proxy
                                                    // counts four callbacks.
                                                    if (table.get_kind(message) != BDP_MESSAGE_REQUEST) return;
                                                    Seen one;
                                                    const char* url = nullptr;
                                                    table.get_attribute(message, "url", &url);
                                                    // A missing url stays null, and a std::string must
                                                    // not be built from null, so it is recorded as
                                                    // empty.
                                                    one.url = url ? url : "";
                                                    const char* host = table.find_header(message, "host");
                                                    one.host = host ? host : "";
                                                    char destination[64] = {};
                                                    table.get_destination(message, destination);
                                                    one.destination = destination;
                                                    const _BdpConnection* connection = table.get_connection(message);
                                                    if (connection)
                                                        one.program = StringHelper::FromUtf16(connection->program);
                                                    // Taken only for the append; the entry is filled in
                                                    // a local first.
                                                    std::lock_guard<std::mutex> lock(mutex);
                                                    seen.push_back(one);
                                                });
    ASSERT_EQ(BDP_SUCCESS, proxy->Status()) << BDP_PROXY_LAST_ERROR();
    EXPECT_TRUE(TableExists());

    const std::string peerAddress = peer.PeerAddress();
    // No proxy set: the program connects to the site itself.
    const auto response = Parse(ExchangeAt(peerAddress, 80, "GET / HTTP/1.1\r\nHost: " + peerAddress + "\r\n\r\n"));
    EXPECT_EQ("home", response.body);
    // A Host header that names another site does not steer the proxy.
    const auto steered = Parse(ExchangeAt(peerAddress, 80, "GET /other HTTP/1.1\r\nHost: 127.0.0.1:9\r\n\r\n"));
    EXPECT_EQ("other", steered.body);
    // The body shows what the client got; this shows that the peer's site itself served it, and
    // just once.
    ASSERT_EQ(1u, site.Requests("/other").size());
    // The proxy's own upstream connections were not redirected back to it: one callback per request and answer.
    EXPECT_EQ(4, proxy->Callbacks());

    // An explicit request straight to the listener is refused while the proxy is transparent.
    bool closed = false;
    const std::string refused = Exchange(proxy->Port(), "GET http://" + peerAddress + "/ HTTP/1.1\r\nHost: x\r\n\r\n",
                                         1, &closed, std::chrono::seconds(5));
    // Empty text alone would not tell a closed connection from a silent one, so the closed flag is
    // checked as well.
    EXPECT_EQ("", refused);
    EXPECT_TRUE(closed);

    {
        std::lock_guard<std::mutex> lock(mutex);
        // Must be an ASSERT, since the lines below index both entries. The refused request added
        // none.
        ASSERT_EQ(2u, seen.size());
        EXPECT_EQ("/", seen[0].url);
        EXPECT_EQ(peerAddress, seen[0].host);
        EXPECT_EQ(peerAddress + ":80", seen[0].destination);
        EXPECT_EQ(peerAddress + ":80", seen[1].destination);
        // The test's own program made the connection.
        EXPECT_EQ(StringHelper::ToWide(boost::filesystem::read_symlink("/proc/self/exe").string()), seen[0].program);
    }

    // Destroying the proxy must take the table away, so the check comes after the reset.
    proxy.reset();
    EXPECT_FALSE(TableExists());
}

TEST(HttpProxyTransparent, WithThePacketFilterOffExplicitClientsTunnelToPort443Only) {
    CORVANE_REQUIRE_PRIVATE_NETWORK_NAMESPACE();
    ScopedEnvironment netfilter("CORVANE_NETFILTER", "off");
    PeerNamespace peer;
    ASSERT_TRUE(peer.Ready()) << peer.Failure();
    // A plain server on the peer's port 443 stands for a TLS site: the tunnel carries bytes, whatever they are.
    SoapTestServer site(peer.Socket(AF_INET, SOCK_STREAM), peer.PeerAddress(), 443);
    SoapTestServer::Answer answer;
    answer.body = "through the tunnel";
    site.Enqueue("/secret", answer);
    RunningProxy proxy({80}, nullptr);
    ASSERT_EQ(BDP_SUCCESS, proxy.Status()) << BDP_PROXY_LAST_ERROR();
    EXPECT_FALSE(TableExists());
    const std::string peerAddress = peer.PeerAddress();
    bool closed = false;
    const std::string bytes = Exchange(proxy.Port(),
                                       "CONNECT " + peerAddress + ":443 HTTP/1.1\r\nHost: " + peerAddress +
                                           ":443\r\n\r\nGET /secret HTTP/1.1\r\nHost: " + peerAddress + "\r\n\r\n",
                                       2, &closed, std::chrono::seconds(5));
    const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
    // Position 0 means the bytes begin with the proxy's reply. The substr below cuts off exactly
    // that length, leaving the site's answer to parse.
    ASSERT_EQ(0u, bytes.find(established)) << bytes;
    EXPECT_EQ("through the tunnel", Parse(bytes.substr(established.size())).body);
    // No callback: the tunnel is blind.
    EXPECT_EQ(0, proxy.Callbacks());
}
