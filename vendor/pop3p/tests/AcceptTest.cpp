// The accepting thread of the proxy, built from its parts, with failures of accept4 injected.

#include "Proxy.h"

#include "CorvaneTestSupport/Pop3TestServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Delivering : BdpICallbacks {
    _BdpScanResult ScanMessage(BdpIMessage*) override { return BDP_SCAN_RESULT_DELIVER; }
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The greeting the proxy relays from the server, or empty when none came within ten seconds.
std::string Greeting(std::uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    std::string line;
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        pollfd readable{socket, POLLIN, 0};
        char buffer[256];
        while (line.find('\n') == std::string::npos && ::poll(&readable, 1, 10000) == 1) {
            const ssize_t got = ::read(socket, buffer, sizeof buffer);
            if (got <= 0) break;
            line.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(socket);
    return line;
}

// Out of buffers, out of memory, a protocol or network error of one pending connection, out of descriptors: each
// once ended the accepting thread, and with it the proxy for everyone. Now each is logged once and accepting goes
// on: the connection that met them, and the next, are served.
TEST(Pop3ProxyAccept, EveryAcceptFailureLeavesTheProxyAccepting) {
    CorvaneTestSupport::Pop3TestServer::Options options;
    CorvaneTestSupport::Pop3TestServer server(options);
    const std::string root = std::getenv("CORVANE_TEST_RUN_ROOT");
    Pop3Proxy::Settings settings;
    settings.listenPort = 0;
    settings.portFile = root + "/accept-port";
    settings.logFile = root + "/accept.log";
    settings.upstreamHost = "127.0.0.1";
    settings.upstreamPort = server.Port();
    settings.callbackThreads = 2;
    settings.messagesInFlight = 1;
    Delivering callbacks;
    Pop3Proxy::Proxy proxy(settings, &callbacks, {});
    const std::vector<int> failures = {ENOBUFS, ENOMEM, EPROTO, ENETDOWN, EMFILE, ENOBUFS, EPROTO};
    std::atomic<std::size_t> calls{0};
    proxy.AcceptThrough([&](int listener) {
        const std::size_t call = calls++;
        if (call < failures.size()) {
            errno = failures[call];
            return -1;
        }
        return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    });
    std::string error;
    ASSERT_TRUE(proxy.Start(error)) << error;
    std::uint16_t port = 0;
    std::ifstream(settings.portFile) >> port;
    ASSERT_NE(port, 0);
    EXPECT_EQ(Greeting(port).rfind("+OK", 0), 0u);
    EXPECT_EQ(Greeting(port).rfind("+OK", 0), 0u);
    EXPECT_EQ(calls.load(), failures.size() + 2);
    proxy.Stop();
    const std::string log = ReadAll(settings.logFile);
    for (const int failure : {ENOBUFS, ENOMEM, EPROTO, ENETDOWN, EMFILE}) {
        const std::string line = std::string("accepting a connection failed: ") + std::strerror(failure);
        const std::size_t first = log.find(line);
        EXPECT_NE(first, std::string::npos) << line << "\n" << log;
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << line;
    }
}

}  // namespace
