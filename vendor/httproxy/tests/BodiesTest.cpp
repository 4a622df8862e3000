// Bodies through the proxy: decoded for the callback and the client, and left alone beyond the limit.

#include "HttpProxyTestSupport.h"

#include "CorvaneTestSupport/SoapTestServer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

using namespace HttpProxyTest;
using CorvaneTestSupport::SoapTestServer;

namespace {

struct BodyCase {
    const char* name;
    std::size_t size;
    bool gzip;
    bool chunked;
    // What the callback gets: the body in memory, or nothing offered.
    bool offered;
};

class HttpProxyBodies : public ::testing::TestWithParam<BodyCase> {};

TEST_P(HttpProxyBodies, ReachTheCallbackAndTheClientAsTheLimitAllows) {
    const BodyCase& param = GetParam();
    const uint32_t limit = 4096;
    ASSERT_EQ(BDP_SUCCESS, BDP_PROXY_SET_OPTION("max_body_size", &limit));
    std::string content;
    for (std::size_t i = 0; content.size() < param.size; ++i) content += "line " + std::to_string(i) + "\n";
    content.resize(param.size);
    // Beyond the limit once decoded, though small as sent.
    if (param.gzip && !param.offered) content.assign(param.size, 'a');
    SoapTestServer site;
    SoapTestServer::Answer answer;
    answer.body = content;
    answer.contentType = "text/plain";
    answer.gzip = param.gzip;
    answer.chunked = param.chunked;
    site.Enqueue("/body", answer);

    std::mutex mutex;
    int32_t kind = -1;
    std::string offered;
    RunningProxy proxy({site.Port()}, [&](const _BdpMessageInterface& table, _BdpMessage message) {
        if (table.get_kind(message) != BDP_MESSAGE_RESPONSE) return;
        _BdpBody body{};
        ASSERT_EQ(BDP_SUCCESS, table.get_body(message, &body));
        std::lock_guard<std::mutex> lock(mutex);
        kind = body.kind;
        if (body.kind == BDP_BODY_MEMORY) offered.assign(static_cast<const char*>(body.data), body.size);
    });
    const auto response = Parse(Get(proxy.Port(), site.Url("/body")));
    const uint32_t standard = 1024 * 1024;
    BDP_PROXY_SET_OPTION("max_body_size", &standard);
    ASSERT_EQ(200, response.status);
    std::lock_guard<std::mutex> lock(mutex);
    if (param.offered) {
        EXPECT_EQ(BDP_BODY_MEMORY, kind);
        EXPECT_EQ(content, offered);
        // Decoded at the client as well, with its new length.
        EXPECT_EQ(content, response.body);
        EXPECT_EQ("", response.Header("content-encoding"));
        EXPECT_EQ(std::to_string(content.size()), response.Header("content-length"));
    } else {
        EXPECT_EQ(BDP_BODY_NONE, kind);
        if (param.gzip) {
            // As the site sent it: encoded, with its own headers.
            EXPECT_EQ("gzip", response.Header("content-encoding"));
            EXPECT_NE(content, response.body);
            EXPECT_LT(response.body.size(), 4096u);
        } else {
            EXPECT_EQ(content, response.body);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpProxyBodies,
    ::testing::Values(BodyCase{"Plain", 3000, false, false, true}, BodyCase{"AtTheLimit", 4096, false, false, true},
                      BodyCase{"OneByteOver", 4097, false, false, false}, BodyCase{"Chunked", 3500, false, true, true},
                      BodyCase{"ChunkedOver", 20000, false, true, false}, BodyCase{"Gzip", 3000, true, false, true},
                      BodyCase{"GzipDecodingBeyondTheLimit", 50000, true, false, false},
                      BodyCase{"LargeStreamed", 3 * 1024 * 1024, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpProxyBodiesRequest, AChunkedRequestBodyIsOfferedDecodedAndForwardedWithItsLength) {
    SoapTestServer site;
    SoapTestServer::Answer ok;
    ok.body = "ok";
    site.Enqueue("/upload", ok);
    std::string seen;
    std::mutex mutex;
    RunningProxy proxy({site.Port()}, [&](const _BdpMessageInterface& table, _BdpMessage message) {
        if (table.get_kind(message) != BDP_MESSAGE_REQUEST) return;
        _BdpBody body{};
        table.get_body(message, &body);
        std::lock_guard<std::mutex> lock(mutex);
        if (body.kind == BDP_BODY_MEMORY) seen.assign(static_cast<const char*>(body.data), body.size);
    });
    const std::string bytes = Exchange(proxy.Port(),
                                       "POST " + site.Url("/upload") +
                                           " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
                                           "Expect: 100-continue\r\n\r\n"
                                           "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
                                       2);
    const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
    ASSERT_EQ(interim, bytes.substr(0, interim.size()));
    EXPECT_EQ(200, Parse(bytes.substr(interim.size())).status);
    EXPECT_EQ("hello world", seen);
    const auto requests = site.Requests("/upload");
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("hello world", requests[0].body);
    EXPECT_EQ("11", requests[0].headers.at("content-length"));
}

}  // namespace
