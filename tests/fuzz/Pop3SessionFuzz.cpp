// The POP3 proxy's session run for real: the proxy in this process in front of a loopback server, a mail client,
// and a callback that reads every retrieved message. The input is a 16-bit little-endian length, then what the
// client sends (command lines), then what the server sends (greeting, status lines, multi-line answers); both
// sides send everything at once, as a pipelining client and server may.

#include "CorvaneTestSupport/RunRoot.h"
#include "VendorSdk/Pop3Proxy.h"

#include <boost/filesystem/operations.hpp>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class Callbacks final : public BdpICallbacks {
  public:
    _BdpScanResult ScanMessage(BdpIMessage* message) override {
        BdpMessageBody body{};
        message->GetBody(&body);
        return BDP_SCAN_RESULT_DELIVER;
    }
};

Callbacks callbacks;
unsigned short proxyPort = 0;
int serverListener = -1;
std::mutex scriptMutex;
std::string script;  // what the server sends on its next connection

void SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd descriptor{fd, POLLOUT, 0};
        if (::poll(&descriptor, 1, 2000) <= 0) return;
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EAGAIN) continue;
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// Reads what arrives until the peer is quiet for `quietMs` or hangs up.
void Drain(int fd, int quietMs) {
    char buffer[16384];
    for (;;) {
        pollfd descriptor{fd, POLLIN, 0};
        if (::poll(&descriptor, 1, quietMs) <= 0) return;
        if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
    }
}

void ServeMail() {
    for (;;) {
        const int connection = ::accept4(serverListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        std::string bytes;
        {
            std::lock_guard<std::mutex> lock(scriptMutex);
            bytes = script;
        }
        std::thread([connection, bytes] {
            SendAll(connection, bytes);
            Drain(connection, 200);
            ::close(connection);
        }).detach();
    }
}

unsigned short Listen(int& fd) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::exit(2);
    return ntohs(address.sin_port);
}

std::string runRoot;

// The proxy stops before the run's folder goes, so nothing writes there after.
void CleanUp() {
    BDP_PROXY_CLEANUP_CPP();
    boost::system::error_code ignored;
    boost::filesystem::remove_all(runRoot, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    runRoot = CorvaneTestSupport::CreateRunRoot();
    const std::string& root = runRoot;
    ::setenv("CORVANE_NETFILTER", "off", 1);
    const unsigned short serverPort = Listen(serverListener);
    std::thread(ServeMail).detach();
    const std::string portFile = root + "/pop3-proxy.port";
    ::setenv("CORVANE_POP3_PROXY_LISTEN", "127.0.0.1:0", 1);
    ::setenv("CORVANE_POP3_PROXY_PORT_FILE", portFile.c_str(), 1);
    ::setenv("CORVANE_POP3_PROXY_UPSTREAM", ("127.0.0.1:" + std::to_string(serverPort)).c_str(), 1);
    ::setenv("CORVANE_POP3_PROXY_LOG", (root + "/pop3-proxy.log").c_str(), 1);
    std::uint32_t version = BdpInterfaceVersion;
    const std::uint16_t ports[] = {110};
    if (BDP_PROXY_INIT_CPP(&callbacks, &version, ports, 1) != BDP_SUCCESS) {
        std::cerr << "the proxy did not start\n";
        std::exit(2);
    }
    std::atexit(&CleanUp);
    const std::uint32_t on = 1;
    BDP_PROXY_SET_OPTION("PARSE CRLF", &on);
    std::ifstream file(portFile);
    file >> proxyPort;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t clientSize = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
    const std::string client(reinterpret_cast<const char*>(data) + 2, clientSize);
    {
        std::lock_guard<std::mutex> lock(scriptMutex);
        script.assign(reinterpret_cast<const char*>(data) + 2 + clientSize, size - 2 - clientSize);
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(proxyPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
    SendAll(fd, client);
    ::shutdown(fd, SHUT_WR);
    Drain(fd, 2000);
    ::close(fd);
    return 0;
}
