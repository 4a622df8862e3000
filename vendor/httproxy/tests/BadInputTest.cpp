// Bad input from clients and sites: each gets a clear answer or a close, and the proxy serves the next client.

#include "HttpProxyTestSupport.h"

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/Wait.h"

#include <boost/asio/ip/tcp.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

using namespace HttpProxyTest;
using CorvaneTestSupport::ScopedEnvironment;
using CorvaneTestSupport::SoapTestServer;

namespace {

class HttpProxyBadInput : public ::testing::Test {
  protected:
    void SetUp() override {
        // Time limits lowered so that no case waits for the defaults.
        settings_.push_back(std::make_unique<ScopedEnvironment>("CORVANE_HTTP_PROXY_HEAD_TIMEOUT_MS", "300"));
        settings_.push_back(std::make_unique<ScopedEnvironment>("CORVANE_HTTP_PROXY_BODY_PAUSE_MS", "300"));
        // The site's limit leaves room for a loopback site that answers at once but runs on busy processors (this
        // test failed at 300 ms on two processors beside a CPU-bound job); the silent site below keeps beyond it.
        settings_.push_back(std::make_unique<ScopedEnvironment>("CORVANE_HTTP_PROXY_SITE_TIMEOUT_MS", "1000"));
        StartProxy();
    }

    // A proxy with the settings made so far, in place of the one running.
    void StartProxy() {
        proxy_.reset();
        proxy_ =
            std::make_unique<RunningProxy>(std::vector<uint16_t>{site_.Port(), SoapTestServer::RefusedPort()}, nullptr);
        ASSERT_EQ(BDP_SUCCESS, proxy_->Status());
    }

    // A good request on a new connection still works.
    void ExpectGoodRequest() {
        SoapTestServer::Answer answer;
        answer.body = "fine";
        site_.Enqueue("/good", answer);
        const auto response = Parse(Get(proxy_->Port(), site_.Url("/good")));
        EXPECT_EQ(200, response.status);
        EXPECT_EQ("fine", response.body);
    }

    SoapTestServer site_;
    std::vector<std::unique_ptr<ScopedEnvironment>> settings_;
    std::unique_ptr<RunningProxy> proxy_;
};

struct ClientCase {
    const char* name;
    std::string bytes;  // {site} stands for the site's address
    int status;         // 0: the connection is closed without an answer
    bool closed;
};

std::string WithSite(std::string text, const std::string& site) {
    for (std::size_t at; (at = text.find("{site}")) != std::string::npos;) text.replace(at, 6, site);
    return text;
}

TEST_F(HttpProxyBadInput, ClientsGetAClearAnswerOrAClose) {
    const std::string bigHeader = "X-Big: " + std::string(70 * 1024, 'a') + "\r\n";
    const ClientCase cases[] = {
        {"malformed request line", "GARBAGE\r\n\r\n", 400, true},
        {"malformed header", "GET http://{site}/a HTTP/1.1\r\nHost: x\r\nNo colon here\r\n\r\n", 400, true},
        {"header block over 64 KiB", "GET http://{site}/a HTTP/1.1\r\nHost: x\r\n" + bigHeader + "\r\n", 431, true},
        {"length and transfer coding",
         "POST http://{site}/a HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"
         "0\r\n\r\n",
         400, true},
        {"differing lengths",
         "POST http://{site}/a HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400, true},
        {"bad chunk size",
         "POST http://{site}/a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n", 400,
         true},
        {"chunk extension over 4 KiB",
         "POST http://{site}/a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n2;" + std::string(5000, 'e') +
             "\r\nab\r\n0\r\n\r\n",
         400, true},
        {"trailers over the limit",
         "POST http://{site}/a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n" + bigHeader +
             "\r\n",
         400, true},
        {"head slower than its limit", "GET http://{site}/a HTTP/1.1\r\nHost: x\r\n", 0, true},
        {"body pausing beyond its limit", "POST http://{site}/a HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc",
         0, true},
        {"another scheme", "GET ftp://{site}/a HTTP/1.1\r\nHost: x\r\n\r\n", 501, true},
        {"a tunnel to another port than 443", "CONNECT {site} HTTP/1.1\r\nHost: x\r\n\r\n", 403, true},
        {"a site that refuses",
         "GET http://127.0.0.1:" + std::to_string(SoapTestServer::RefusedPort()) + "/a HTTP/1.1\r\nHost: x\r\n\r\n",
         502, false},
    };
    const std::string site = "127.0.0.1:" + std::to_string(site_.Port());
    for (const ClientCase& one : cases) {
        SCOPED_TRACE(one.name);
        bool closed = false;
        const std::string bytes =
            Exchange(proxy_->Port(), WithSite(one.bytes, site), 1, &closed, std::chrono::seconds(5));
        EXPECT_EQ(one.status, Parse(bytes).status) << bytes.substr(0, 200);
        if (one.closed) {
            if (!closed) Exchange(proxy_->Port(), "", 0, &closed, std::chrono::seconds(2));
            EXPECT_TRUE(closed || one.status != 0);
        }
        ExpectGoodRequest();
    }
}

// Framings that the proxy and the site could read two ways are refused before anything goes to the site: the
// connection closes after the answer, so no byte of them is read as a next request.
TEST_F(HttpProxyBadInput, AmbiguousFramingIsRefusedAndNeverReachesTheSite) {
    const ClientCase cases[] = {
        {"folded header line", "GET http://{site}/framing HTTP/1.1\r\nHost: x\r\nX-A: a\r\n b\r\n\r\n", 400, true},
        {"folded with a tab", "GET http://{site}/framing HTTP/1.1\r\nHost: x\r\nX-A: a\r\n\tb\r\n\r\n", 400, true},
        {"chunked, identity",
         "POST http://{site}/framing HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, identity\r\n\r\n"
         "3\r\nabc\r\n0\r\n\r\n",
         400, true},
        {"xchunked",
         "POST http://{site}/framing HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: xchunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         400, true},
        {"chunked in two fields, then identity",
         "POST http://{site}/framing HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: "
         "identity\r\n\r\n"
         "3\r\nabc\r\n0\r\n\r\n",
         400, true},
        {"chunked twice",
         "POST http://{site}/framing HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, chunked\r\n\r\n"
         "3\r\nabc\r\n0\r\n\r\n",
         400, true},
        {"a coding the proxy does not apply",
         "POST http://{site}/framing HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"
         "3\r\nabc\r\n0\r\n\r\n",
         501, true},
        {"bare LF head", "GET http://{site}/framing HTTP/1.1\nHost: x\n\n", 400, true},
        {"one bare LF in a head", "GET http://{site}/framing HTTP/1.1\r\nHost: x\nX-B: b\r\n\r\n", 400, true},
    };
    const std::string site = "127.0.0.1:" + std::to_string(site_.Port());
    for (const ClientCase& one : cases) {
        SCOPED_TRACE(one.name);
        bool closed = false;
        const std::string bytes =
            Exchange(proxy_->Port(), WithSite(one.bytes, site), 1, &closed, std::chrono::seconds(5));
        EXPECT_EQ(one.status, Parse(bytes).status) << bytes.substr(0, 200);
        EXPECT_EQ("close", Parse(bytes).Header("connection"));
        if (!closed) Exchange(proxy_->Port(), "", 0, &closed, std::chrono::seconds(2));
        EXPECT_TRUE(site_.Requests("/framing").empty());
        ExpectGoodRequest();
    }
}

TEST_F(HttpProxyBadInput, SitesThatFailGiveGatewayAnswers) {
    struct SiteCase {
        const char* name;
        SoapTestServer::Answer answer;
        int status;  // 0: the client connection is closed
    };
    SoapTestServer::Answer malformedStatus;
    malformedStatus.rawHead = "HTTP/1.1 abc Nonsense\r\n\r\n";
    SoapTestServer::Answer malformedHeader;
    malformedHeader.rawHead = "HTTP/1.1 200 OK\r\nBroken header line\r\nContent-Length: 2\r\n\r\n";
    SoapTestServer::Answer silent;
    silent.delay = std::chrono::milliseconds(2000);
    SoapTestServer::Answer closes;
    closes.closeWithoutAnswer = true;
    // A small limit keeps the site's work small when the time limit is short.
    const uint32_t limit = 64 * 1024;
    ASSERT_EQ(BDP_SUCCESS, BDP_PROXY_SET_OPTION("max_body_size", &limit));
    SoapTestServer::Answer brokenChunks;  // streamed (over the limit), broken off after the head went out
    brokenChunks.body = std::string(256 * 1024, 'x');
    brokenChunks.chunked = true;
    brokenChunks.cutShort = true;
    const SiteCase cases[] = {{"malformed status line", malformedStatus, 502},
                              {"malformed header", malformedHeader, 502},
                              {"silent", silent, 504},
                              {"closes without an answer", closes, 502},
                              {"breaks off a chunked body", brokenChunks, 0}};
    for (const SiteCase& one : cases) {
        SCOPED_TRACE(one.name);
        site_.Enqueue("/site", one.answer);
        bool closed = false;
        const std::string bytes = Exchange(proxy_->Port(), "GET " + site_.Url("/site") + " HTTP/1.1\r\nHost: x\r\n\r\n",
                                           1, &closed, std::chrono::seconds(5));
        if (one.status != 0) {
            EXPECT_EQ(one.status, Parse(bytes).status) << bytes.substr(0, 200);
        } else {
            // The head went out, the body did not come whole: the client sees the close.
            EXPECT_TRUE(closed);
            EXPECT_EQ(0u, bytes.find("HTTP/1.1 200")) << bytes.size() << " " << bytes.substr(0, 300);
            EXPECT_LT(bytes.size(), 256u * 1024);
        }
        ExpectGoodRequest();
    }
    const uint32_t standard = 1024 * 1024;
    BDP_PROXY_SET_OPTION("max_body_size", &standard);
}

// The connections the kernel has completed and the listener on `port` has not yet accepted: /proc/net/tcp gives a
// listening socket's accept queue as its receive queue. None when no socket listens there.
std::optional<unsigned long> NotYetAccepted(unsigned short port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        const auto colon = local.find(':');
        if (state != "0A" || colon == std::string::npos || queues.find(':') == std::string::npos) continue;
        if (std::stoul(local.substr(colon + 1), nullptr, 16) != port) continue;
        return std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16);
    }
    return std::nullopt;
}

TEST_F(HttpProxyBadInput, ConnectionsBeyondTheLimitGet503AndAClose) {
    // The limit is this test's alone: a client of the other tests that connects again as soon as it has its answer
    // would meet it with its own last connections, which the proxy counts until it has seen them end.
    settings_.push_back(std::make_unique<ScopedEnvironment>("CORVANE_HTTP_PROXY_MAX_CONNECTIONS", "3"));
    StartProxy();
    boost::asio::io_context io;
    std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<boost::asio::ip::tcp::socket>(io));
        held.back()->connect({boost::asio::ip::make_address("127.0.0.1"), proxy_->Port()});
    }
    // Accepted, and so counted: the proxy counts each connection in the step that accepted it.
    ASSERT_TRUE(CorvaneTestSupport::PollUntil([&] { return NotYetAccepted(proxy_->Port()) == 0ul; }))
        << "the proxy did not accept the held connections";
    bool closed = false;
    const std::string bytes = Exchange(proxy_->Port(), "", 2, &closed, std::chrono::seconds(5));
    EXPECT_EQ(503, Parse(bytes).status);
    EXPECT_EQ("close", Parse(bytes).Header("connection"));
    EXPECT_TRUE(closed);
    held.clear();
    // The held connections end and are reaped; new clients are served again. A request the proxy refuses itself
    // (a folded header line) shows it, with no answer of the site used up.
    EXPECT_TRUE(CorvaneTestSupport::PollUntil([&] {
        return Parse(Exchange(proxy_->Port(), "GET http://x/ HTTP/1.1\r\nHost: x\r\nX-A: a\r\n b\r\n\r\n")).status ==
               400;
    })) << "still refused for the connection limit";
    ExpectGoodRequest();
}

}  // namespace
