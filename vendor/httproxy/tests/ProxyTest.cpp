// The proxy in explicit mode over its entry points, with a loopback origin server.

#include "HttpProxyTestSupport.h"

#include "CorvaneTestSupport/SoapTestServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace HttpProxyTest;
using CorvaneTestSupport::SoapTestServer;

namespace {

std::string Attribute(const _BdpMessageInterface& table, _BdpMessage message, const char* name) {
    const char* value = nullptr;
    EXPECT_EQ(BDP_SUCCESS, table.get_attribute(message, name, &value));
    return value ? value : "";
}

std::vector<std::pair<std::string, std::string>> Headers(const _BdpMessageInterface& table, _BdpMessage message) {
    std::vector<std::pair<std::string, std::string>> headers;
    char name[128] = {};
    uint64_t iterator = 0;
    for (const char* value = table.first_header(message, name, &iterator); value;
         value = table.next_header(message, name, &iterator))
        headers.emplace_back(name, value);
    return headers;
}

std::string Body(const _BdpMessageInterface& table, _BdpMessage message, int32_t* kind = nullptr) {
    _BdpBody body{};
    EXPECT_EQ(BDP_SUCCESS, table.get_body(message, &body));
    if (kind) *kind = body.kind;
    return body.kind == BDP_BODY_MEMORY ? std::string(static_cast<const char*>(body.data), body.size) : std::string();
}

SoapTestServer::Answer Page(const std::string& body, const std::string& type = "text/html") {
    SoapTestServer::Answer answer;
    answer.body = body;
    answer.contentType = type;
    return answer;
}

// What a callback saw of one message.
struct Seen {
    int32_t kind = -1;
    std::string url;
    int32_t status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int32_t bodyKind = -1;
    std::string requestUrl;  // through entry 1
    std::string summary;
};

struct Recorder {
    std::mutex mutex;
    std::vector<Seen> seen;

    RunningProxy::Handler Handler() {
        return [this](const _BdpMessageInterface& table, _BdpMessage message) {
            Seen one;
            one.kind = table.get_kind(message);
            one.url = Attribute(table, message, "url");
            table.get_attribute(message, "status_code", &one.status);
            one.headers = Headers(table, message);
            one.body = Body(table, message, &one.bodyKind);
            one.requestUrl = Attribute(table, table.get_request(message), "url");
            char summary[64] = {};
            table.get_summary(message, summary);
            one.summary = summary;
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back(one);
        };
    }
};

}  // namespace

TEST(HttpProxyExplicit, OffersTheRequestAndItsResponseAndRelaysTheAnswer) {
    SoapTestServer site;
    site.Enqueue("/form", Page("<p>thanks</p>"));
    Recorder recorder;
    RunningProxy proxy({site.Port()}, recorder.Handler());
    ASSERT_EQ(BDP_SUCCESS, proxy.Status());

    const std::string url = site.Url("/form?x=1");
    const auto response = Parse(Exchange(proxy.Port(), "POST " + url +
                                                           " HTTP/1.1\r\nhost: 127.0.0.1\r\nX-First: 1\r\nX-Second: "
                                                           "2\r\nX-First: 3\r\nAccept-Encoding: gzip\r\n"
                                                           "Content-Length: 5\r\n\r\nhello"));
    EXPECT_EQ(200, response.status);
    EXPECT_EQ("<p>thanks</p>", response.body);

    ASSERT_EQ(2u, recorder.seen.size());
    const Seen& request = recorder.seen[0];
    EXPECT_EQ(BDP_MESSAGE_REQUEST, request.kind);
    EXPECT_EQ(url, request.url);
    EXPECT_EQ("hello", request.body);
    EXPECT_EQ(BDP_BODY_MEMORY, request.bodyKind);
    EXPECT_EQ("POST " + url, request.summary);
    // As the parser decided them: spelling kept, headers of one name together in their received order.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"host", "127.0.0.1"},       {"X-First", "1"},       {"X-First", "3"}, {"X-Second", "2"},
        {"Accept-Encoding", "gzip"}, {"Content-Length", "5"}};
    EXPECT_EQ(expected, request.headers);

    const Seen& answer = recorder.seen[1];
    EXPECT_EQ(BDP_MESSAGE_RESPONSE, answer.kind);
    EXPECT_EQ(200, answer.status);
    EXPECT_EQ("<p>thanks</p>", answer.body);
    EXPECT_EQ(url, answer.requestUrl);

    // The site got the request in origin form, without the client's Accept-Encoding.
    const auto atSite = site.Requests("/form");
    ASSERT_EQ(1u, atSite.size());
    EXPECT_EQ("POST /form?x=1 HTTP/1.1", atSite[0].requestLine);
    EXPECT_EQ(0u, atSite[0].headers.count("accept-encoding"));
    EXPECT_EQ("hello", atSite[0].body);
}

TEST(HttpProxyExplicit, AnAutoResponseIsSentInsteadAndTheSiteIsNeverContacted) {
    SoapTestServer site;
    RunningProxy proxy({site.Port()}, [](const _BdpMessageInterface& table, _BdpMessage message) {
        if (table.get_kind(message) != BDP_MESSAGE_REQUEST) return;
        const int32_t on = 1;
        ASSERT_EQ(BDP_SUCCESS, table.set_attribute(message, "auto_response", &on));
        _BdpMessage answer = nullptr;
        ASSERT_EQ(BDP_SUCCESS, table.get_attribute(message, "auto_response", &answer));
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(BDP_MESSAGE_RESPONSE, table.get_kind(answer));
        const int32_t version = 1, status = 403;
        ASSERT_EQ(BDP_SUCCESS, table.set_attribute(answer, "version", &version));
        ASSERT_EQ(BDP_SUCCESS, table.set_attribute(answer, "status_code", &status));
        ASSERT_EQ(BDP_SUCCESS, table.set_attribute(answer, "status_reason", "Blocked"));
        ASSERT_EQ(BDP_SUCCESS, table.remove_headers(answer, nullptr));
        ASSERT_EQ(BDP_SUCCESS, table.set_header(answer, "Content-Type", "text/html; charset=UTF-8", 0));
        const std::string page = "<h1>blocked</h1>";
        _BdpBody body{BDP_BODY_MEMORY, 0, page.size(), const_cast<char*>(page.data())};
        ASSERT_EQ(BDP_SUCCESS, table.set_body(answer, &body));
    });
    ASSERT_EQ(BDP_SUCCESS, proxy.Status());

    const std::string bytes = Get(proxy.Port(), site.Url("/bad"));
    EXPECT_EQ(
        "HTTP/1.1 403 Blocked\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Length: 16\r\nConnection: "
        "keep-alive\r\n\r\n<h1>blocked</h1>",
        bytes);
    EXPECT_EQ(0u, site.Connections());
    EXPECT_EQ(1, proxy.Callbacks());
}

TEST(HttpProxyExplicit, ARewrittenResponseReachesTheClient) {
    SoapTestServer site;
    site.Enqueue("/page", Page("original"));
    RunningProxy proxy({site.Port()}, [](const _BdpMessageInterface& table, _BdpMessage message) {
        if (table.get_kind(message) != BDP_MESSAGE_RESPONSE) return;
        const std::string page = "rewritten page";
        _BdpBody body{BDP_BODY_MEMORY, 0, page.size(), const_cast<char*>(page.data())};
        ASSERT_EQ(BDP_SUCCESS, table.set_body(message, &body));
        ASSERT_EQ(BDP_SUCCESS, table.set_header(message, "X-Rewritten", "yes", 0));
    });
    const auto response = Parse(Get(proxy.Port(), site.Url("/page")));
    EXPECT_EQ(200, response.status);
    EXPECT_EQ("rewritten page", response.body);
    EXPECT_EQ("yes", response.Header("x-rewritten"));
    EXPECT_EQ("14", response.Header("content-length"));
}

TEST(HttpProxyExplicit, APortOutsideTheListPassesWithoutACallback) {
    SoapTestServer site;
    site.Enqueue("/page", Page("plain"));
    RunningProxy proxy({80}, [](const _BdpMessageInterface&, _BdpMessage) {});
    const auto response = Parse(Get(proxy.Port(), site.Url("/page")));
    EXPECT_EQ("plain", response.body);
    EXPECT_EQ(0, proxy.Callbacks());
}

TEST(HttpProxyExplicit, PipelinedRequestsAreAnsweredInOrderAndHttp10Closes) {
    SoapTestServer site;
    for (const char* path : {"/one", "/two", "/three", "/old"}) site.Enqueue(path, Page(std::string("page ") + path));
    RunningProxy proxy({site.Port()}, nullptr);
    std::string pipelined;
    for (const char* path : {"/one", "/two", "/three"})
        pipelined += "GET " + site.Url(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::string bytes = Exchange(proxy.Port(), pipelined, 3);
    for (const char* path : {"/one", "/two", "/three"}) {
        const auto response = Parse(bytes);
        EXPECT_EQ(std::string("page ") + path, response.body);
        bytes.erase(0, bytes.find(response.body) + response.body.size());
    }
    bool closed = false;
    const std::string old =
        Exchange(proxy.Port(), "GET " + site.Url("/old") + " HTTP/1.0\r\n\r\n", 2, &closed, std::chrono::seconds(5));
    EXPECT_EQ("page /old", Parse(old).body);
    EXPECT_TRUE(closed);
}

TEST(HttpProxyExplicit, TheListenerItselfIsNoSite) {
    RunningProxy proxy({80}, nullptr);
    const auto response = Parse(Get(proxy.Port(), "http://127.0.0.1:" + std::to_string(proxy.Port()) + "/"));
    EXPECT_EQ(403, response.status);
}

TEST(HttpProxyExplicit, AnUpgradeIsRelayedBlindAfterIts101) {
    SoapTestServer site;
    SoapTestServer::Answer switching;
    switching.rawHead = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: chat\r\nConnection: Upgrade\r\n\r\n";
    switching.body = "bytes of the new protocol";
    site.Enqueue("/chat", switching);
    RunningProxy proxy({site.Port()}, nullptr);
    bool closed = false;
    const std::string bytes =
        Exchange(proxy.Port(),
                 "GET " + site.Url("/chat") + " HTTP/1.1\r\nHost: x\r\nUpgrade: chat\r\nConnection: Upgrade\r\n\r\n", 0,
                 &closed, std::chrono::seconds(5));
    EXPECT_EQ(0u, bytes.find("HTTP/1.1 101 Switching Protocols\r\n")) << bytes;
    EXPECT_NE(std::string::npos, bytes.find("Upgrade: chat\r\n")) << bytes;
    EXPECT_NE(std::string::npos, bytes.find("\r\n\r\nbytes of the new protocol")) << bytes;
    EXPECT_TRUE(closed);  // the site closed its end, and the tunnel with it
    const auto requests = site.Requests("/chat");
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("chat", requests[0].headers.at("upgrade"));
}

TEST(HttpProxyExplicit, ARequestIsSentAgainWhenTheSiteClosedTheKeptConnection) {
    SoapTestServer site;
    // The answers promise to keep the connection, which the server closes after each one all the same.
    for (const char* body : {"first", "again"}) {
        SoapTestServer::Answer answer;
        answer.rawHead = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";
        answer.body = body;
        site.Enqueue("/kept", answer);
    }
    RunningProxy proxy({site.Port()}, nullptr);
    const std::string request = "GET " + site.Url("/kept") + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::string bytes = Exchange(proxy.Port(), request + request, 2);
    const auto first = Parse(bytes);
    EXPECT_EQ("first", first.body);
    bytes.erase(0, bytes.find("first") + 5);
    EXPECT_EQ("again", Parse(bytes).body);
    EXPECT_EQ(2u, site.Requests("/kept").size());
}
