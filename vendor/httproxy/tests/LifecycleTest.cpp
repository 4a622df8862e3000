// The proxy's entry points over its life: options, a second INIT, clean-up while callbacks run, INIT again, and
// many clients at once.

#include "HttpProxyTestSupport.h"

#include "CorvaneTestSupport/SoapTestServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace HttpProxyTest;
using CorvaneTestSupport::SoapTestServer;

TEST(HttpProxyLifecycle, EntryPointsAnswerTheirStatusesAndTheVersionWord) {
    const uint32_t size = 1000;
    EXPECT_EQ(BDP_SUCCESS, BDP_PROXY_SET_OPTION("max_body_size", &size));
    EXPECT_EQ(BDP_NOT_FOUND, BDP_PROXY_SET_OPTION("no_such_option", &size));
    EXPECT_EQ(BDP_INVALID_PARAMETER, BDP_PROXY_SET_OPTION("max_body_size", nullptr));
    const uint32_t standard = 1024 * 1024;
    BDP_PROXY_SET_OPTION("max_body_size", &standard);

    _BdpMessageInterface table{};
    _BdpCallbacks callbacks{};
    uint32_t version = BDP_INTERFACE_VERSION;
    const uint16_t port = 80;
    EXPECT_EQ(BDP_INVALID_PARAMETER, BDP_PROXY_INIT_C(&table, nullptr, &callbacks, &version, &port, 0));
    ASSERT_EQ(BDP_SUCCESS, BDP_PROXY_INIT_C(&table, nullptr, &callbacks, &version, &port, 1));
    EXPECT_EQ(65538u, version);
    EXPECT_NE(nullptr, table.get_connection);
    EXPECT_EQ(BDP_ACCESS_DENIED, BDP_PROXY_INIT_C(&table, nullptr, &callbacks, &version, &port, 1));
    EXPECT_EQ(BDP_NOT_SUPPORTED, table.reserved9(nullptr));
    BDP_PROXY_CLEANUP_C();
    BDP_PROXY_CLEANUP_C();  // harmless
    // And again after the clean-up.
    SoapTestServer site;
    site.Enqueue("/again", SoapTestServer::Answer{});
    RunningProxy proxy({site.Port()}, nullptr);
    ASSERT_EQ(BDP_SUCCESS, proxy.Status());
    EXPECT_EQ(200, Parse(Get(proxy.Port(), site.Url("/again"))).status);
    EXPECT_EQ(2, proxy.Callbacks());
}

TEST(HttpProxyLifecycle, CleanUpWaitsForRunningCallbacksAndNoneStartsAfterIt) {
    SoapTestServer site;
    for (int i = 0; i < 6; ++i) site.Enqueue("/slow", SoapTestServer::Answer{});
    std::mutex mutex;
    std::condition_variable changed;
    int entered = 0;
    bool release = false;
    std::atomic<bool> cleanedUp{false};
    std::atomic<int> afterCleanUp{0};
    std::atomic<int> finished{0};
    auto proxy = std::make_unique<RunningProxy>(std::vector<uint16_t>{site.Port()},
                                                [&](const _BdpMessageInterface&, _BdpMessage) {
                                                    if (cleanedUp) ++afterCleanUp;
                                                    std::unique_lock<std::mutex> lock(mutex);
                                                    ++entered;
                                                    changed.notify_all();
                                                    changed.wait(lock, [&] { return release; });
                                                    ++finished;
                                                });
    ASSERT_EQ(BDP_SUCCESS, proxy->Status());
    std::vector<std::thread> clients;
    for (int i = 0; i < 3; ++i) clients.emplace_back([&, port = proxy->Port()] { Get(port, site.Url("/slow"), {}); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return entered == 3; }));
    }
    auto cleanUp = std::async(std::launch::async, [&] {
        BDP_PROXY_CLEANUP_C();
        cleanedUp = true;
    });
    // The clean-up waits while the callbacks are blocked.
    EXPECT_EQ(std::future_status::timeout, cleanUp.wait_for(std::chrono::milliseconds(300)));
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    ASSERT_EQ(std::future_status::ready, cleanUp.wait_for(std::chrono::seconds(10)));
    EXPECT_EQ(3, finished.load());
    for (auto& client : clients) client.join();
    // No callback ran after it, and no response callback started for the three requests.
    EXPECT_EQ(0, afterCleanUp.load());
    EXPECT_EQ(3, proxy->Callbacks());
    proxy.reset();  // its clean-up again: harmless
}

TEST(HttpProxyLifecycle, EightClientsWithAHundredRequestsEachGetTheirOwnAnswers) {
    SoapTestServer site;
    constexpr int clients = 8, requests = 100;
    for (int c = 0; c < clients; ++c)
        for (int r = 0; r < requests; ++r) {
            SoapTestServer::Answer answer;
            answer.body = "answer " + std::to_string(c) + "/" + std::to_string(r);
            site.Enqueue("/c" + std::to_string(c) + "/" + std::to_string(r), answer);
        }
    RunningProxy proxy({site.Port()}, [](const _BdpMessageInterface& table, _BdpMessage message) {
        _BdpBody body{};
        table.get_body(message, &body);
    });
    ASSERT_EQ(BDP_SUCCESS, proxy.Status());
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            namespace http = boost::beast::http;
            boost::asio::io_context io;
            boost::asio::ip::tcp::socket socket(io);
            socket.connect({boost::asio::ip::make_address("127.0.0.1"), proxy.Port()});
            boost::beast::flat_buffer buffer;
            for (int r = 0; r < requests; ++r) {
                const std::string path = "/c" + std::to_string(c) + "/" + std::to_string(r);
                http::request<http::string_body> request{http::verb::get, site.Url(path), 11};
                request.set(http::field::host, "127.0.0.1");
                http::write(socket, request);
                http::response<http::string_body> response;
                boost::system::error_code error;
                http::read(socket, buffer, response, error);
                if (!error && response.body() == "answer " + std::to_string(c) + "/" + std::to_string(r)) ++right;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(clients * requests, right.load());
    EXPECT_EQ(2 * clients * requests, proxy.Callbacks());
}
