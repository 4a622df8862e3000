// What one user or many connections at once may hold of the proxy: its memory budget for bodies held for the
// check, the connection slots of one user, and tunnels that carry nothing.

#include "HttpProxyTestSupport.h"
#include "SlowUpload.h"

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/Wait.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace HttpProxyTest;
using CorvaneTestSupport::ScopedEnvironment;
using CorvaneTestSupport::SoapTestServer;

namespace {

std::uint64_t ResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// A loopback site that runs `serve` on each connection, on a thread of its own, and counts the connections ended.
class RawSite {
  public:
    explicit RawSite(std::function<void(int)> serve) : serve_(std::move(serve)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1024);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        accepting_ = std::thread([this] {
            for (;;) {
                const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection < 0) return;
                connections_.emplace_back([this, connection] {
                    serve_(connection);
                    ++closed_;
                    ::close(connection);
                });
            }
        });
    }
    ~RawSite() {
        ::shutdown(listener_, SHUT_RDWR);
        accepting_.join();
        for (auto& connection : connections_) connection.join();
        ::close(listener_);
    }
    unsigned short Port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Closed() const { return closed_; }

  private:
    std::function<void(int)> serve_;
    int listener_ = -1;
    unsigned short port_ = 0;
    std::atomic<int> closed_{0};
    std::thread accepting_;
    std::vector<std::thread> connections_;
};

// Reads a request head; what came after it stays in `rest`.
std::string ReadHead(int connection, std::string& rest) {
    std::string head;
    char buffer[65536];
    while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::read(connection, buffer, sizeof buffer);
        if (got <= 0) return head;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t end = head.find("\r\n\r\n") + 4;
    rest = head.substr(end);
    head.resize(end);
    return head;
}

void WriteText(int connection, const std::string& text) {
    if (::write(connection, text.data(), text.size()) < 0) {
    }
}

// Answers 101 to the request and then keeps its end open without a word until the other side closes.
void SilentUpgrade(int connection) {
    std::string rest;
    ReadHead(connection, rest);
    WriteText(connection, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: chat\r\nConnection: Upgrade\r\n\r\n");
    char buffer[4096];
    while (::read(connection, buffer, sizeof buffer) > 0) {
    }
}

// Takes a request with a body of Content-Length bytes, keeps none of it, and answers 200.
void Sink(int connection) {
    std::string rest;
    const std::string head = ReadHead(connection, rest);
    const std::size_t at = head.find("Content-Length: ");
    std::size_t left = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
    left -= std::min(left, rest.size());
    char buffer[65536];
    while (left > 0) {
        const ssize_t got = ::read(connection, buffer, std::min(left, sizeof buffer));
        if (got <= 0) return;
        left -= static_cast<std::size_t>(got);
    }
    WriteText(connection, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\ntaken");
}

// 500 connections each post 1 MiB (the largest body held for the check) to a page whose check takes 2 s: the
// bodies held at once stay within the budget (the others wait for room, or get 503 past the body pause), so the
// proxy's memory stays within the budget and a fixed margin, and every request is answered.
TEST(HttpProxyBudget, ManyLargePostsToASlowCheckStayWithinTheMemoryBudget) {
    const std::uint64_t budget = 64ull << 20;
    // Blocks of 128 KiB and more straight from the system and back to it when freed, as the figure is about what
    // the proxy holds: glibc's default raises that threshold after the first large free and then keeps freed
    // bodies in its per-thread arenas (measured: 232 MiB growth with the default, 110 MiB with this).
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    std::vector<std::unique_ptr<ScopedEnvironment>> settings;
    settings.push_back(std::make_unique<ScopedEnvironment>("CORVANE_HTTP_PROXY_MEMORY_BUDGET", std::to_string(budget)));
    settings.push_back(std::make_unique<ScopedEnvironment>("CORVANE_HTTP_PROXY_CALLBACK_THREADS", "64"));
    settings.push_back(std::make_unique<ScopedEnvironment>("CORVANE_HTTP_PROXY_BODY_PAUSE_MS", "20000"));
    RawSite site(Sink);
    RunningProxy proxy({site.Port()}, [](const _BdpMessageInterface& table, _BdpMessage message) {
        // The slow check the test sets up.
        if (table.get_kind(message) == BDP_MESSAGE_REQUEST) std::this_thread::sleep_for(std::chrono::seconds(2));
    });
    ASSERT_EQ(BDP_SUCCESS, proxy.Status());
    const std::string request = "POST " + site.Url("/upload") + " HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                std::to_string(1 << 20) + "\r\nConnection: close\r\n\r\n" + std::string(1 << 20, 'b');
    const std::uint64_t before = ResidentBytes();
    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> peak{before};
    std::thread watching([&] {
        while (!done) {
            peak = std::max<std::uint64_t>(peak, ResidentBytes());
            // The sampler's pace: the peak is read every 20 ms while the posts run.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::atomic<int> served{0}, refused{0}, other{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 500; ++i)
        clients.emplace_back([&] {
            const int status = Parse(Exchange(proxy.Port(), request, 1, nullptr, std::chrono::seconds(120))).status;
            ++(status == 200 ? served : status == 503 ? refused : other);
        });
    for (auto& client : clients) client.join();
    done = true;
    watching.join();
    EXPECT_EQ(served + refused, 500);
    EXPECT_EQ(other, 0);
    EXPECT_GT(served, 0);
    const std::uint64_t grown = peak - std::min(peak.load(), before);
    // The margin covers the 1,000 threads' stacks in use, the sockets' buffers read into and the test's own.
    EXPECT_LE(grown, budget + (96ull << 20)) << grown / (1 << 20) << " MiB";
    std::printf("resident growth %llu MiB with a %llu MiB budget: %d served, %d refused\n",
                static_cast<unsigned long long>(grown >> 20), static_cast<unsigned long long>(budget >> 20),
                served.load(), refused.load());
}

int Connect(unsigned short port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// What arrives on the socket until `until` is in it, the peer closes or five seconds pass.
std::string ReadUntil(int socket, const std::string& until) {
    std::string received;
    pollfd readable{socket, POLLIN, 0};
    while (received.find(until) == std::string::npos && ::poll(&readable, 1, 5000) == 1) {
        char buffer[4096];
        const ssize_t got = ::read(socket, buffer, sizeof buffer);
        if (got <= 0) break;
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

// The status of a GET for `url` through the proxy, sent by a process of the user `nobody`.
int StatusAsNobody(unsigned short proxyPort, const std::string& url) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return -1;
    int pipe[2];
    if (::pipe(pipe) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        int status = -2;
        if (::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0) {
            const int socket = Connect(proxyPort);
            const std::string request = "GET " + url + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
            if (socket >= 0 && ::write(socket, request.data(), request.size()) > 0) {
                const std::string answer = ReadUntil(socket, "\r\n\r\n");
                status = answer.size() > 12 ? std::atoi(answer.c_str() + 9) : -3;
            }
        }
        if (::write(pipe[1], &status, sizeof status) < 0) {
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    int status = -4;
    if (::read(pipe[0], &status, sizeof status) != sizeof status) status = -4;
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return status;
}

// One user fills its share of the connection slots with tunnels that carry nothing: its next connection is
// refused, another user's request is still served, and the idle tunnels end at their limit.
TEST(HttpProxyBudget, OneUsersIdleTunnelsLeaveOtherUsersServedAndEndAtTheirLimit) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
    std::vector<std::unique_ptr<ScopedEnvironment>> settings;
    settings.push_back(std::make_unique<ScopedEnvironment>("CORVANE_HTTP_PROXY_MAX_CONNECTIONS", "8"));
    settings.push_back(std::make_unique<ScopedEnvironment>("CORVANE_HTTP_PROXY_USER_CONNECTIONS", "4"));
    settings.push_back(std::make_unique<ScopedEnvironment>("CORVANE_HTTP_PROXY_TUNNEL_IDLE_MS", "1500"));
    RawSite tunnels(SilentUpgrade);
    SoapTestServer site;
    SoapTestServer::Answer page;
    page.body = "served";
    site.Enqueue("/page", page);
    RunningProxy proxy({tunnels.Port(), site.Port()}, nullptr);
    ASSERT_EQ(BDP_SUCCESS, proxy.Status());
    std::vector<int> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(Connect(proxy.Port()));
        const std::string upgrade = "GET http://127.0.0.1:" + std::to_string(tunnels.Port()) +
                                    "/chat HTTP/1.1\r\nHost: x\r\nUpgrade: chat\r\nConnection: Upgrade\r\n\r\n";
        ASSERT_GT(::write(held.back(), upgrade.data(), upgrade.size()), 0);
        EXPECT_EQ(ReadUntil(held.back(), "\r\n\r\n").rfind("HTTP/1.1 101", 0), 0u);
    }
    EXPECT_EQ(503, Parse(Get(proxy.Port(), site.Url("/page"))).status);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(200, StatusAsNobody(proxy.Port(), site.Url("/page")));
    // Nothing moved through the tunnels: they end at their idle limit, at both ends.
    for (const int socket : held) {
        EXPECT_EQ(ReadUntil(socket, "never"), "");
        ::close(socket);
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(5));
    CorvaneTestSupport::PollUntil([&] { return tunnels.Closed() >= 4; }, std::chrono::seconds(5));
    EXPECT_EQ(tunnels.Closed(), 4);
}

// One user's 500 slow 1 MiB uploads at once, more than its share of the connection slots and than the memory
// budget holds: every upload is sent whole and gets its status line, served (200) or refused (503) while it was
// still sending; none meets a reset. What the finished connections held goes back without another client coming.
TEST(HttpProxyBudget, EveryRefusedSlowUploadFinishesSendingAndReadsItsAnswer) {
    RawSite site(Sink);
    RunningProxy proxy({site.Port()}, nullptr);
    ASSERT_EQ(BDP_SUCCESS, proxy.Status());
    const std::size_t before = OpenDescriptors();
    std::atomic<int> served{0}, refused{0}, reset{0}, unsent{0}, connected{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 500; ++i)
        clients.emplace_back([&] {
            const int status = SlowPost(proxy.Port(), site.Url("/upload"), 1 << 20, connected, 500);
            ++(status == 200 ? served : status == 503 ? refused : status == 0 ? reset : unsent);
        });
    for (auto& client : clients) client.join();
    EXPECT_EQ(served + refused, 500) << reset << " reset before their answer, " << unsent << " cut off sending";
    EXPECT_GT(served, 0);
    EXPECT_GT(refused, 0) << "the test is meant to go past the user's share";
    std::size_t after = 0;
    CorvaneTestSupport::PollUntil(
        [&] {
            after = OpenDescriptors();
            return after <= before + 4;
        },
        std::chrono::seconds(20));
    EXPECT_LE(after, before + 4) << "descriptors before " << before << ", after " << after;
    std::printf("%d served, %d refused; descriptors %zu before, %zu after\n", served.load(), refused.load(), before,
                after);
}

}  // namespace
