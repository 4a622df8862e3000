// The HTTP proxy's readers, run for real: the proxy in this process, a loopback site, and a client. The first byte
// chooses the side: even, the rest is what a client sends the proxy (request heads, chunked and other bodies;
// "@@" stands for the site's address so that requests can reach it); odd, the rest is what the site answers a
// plain GET (response heads and bodies). The message callback reads every message through the message table, as
// the web module does. As root the program first enters a network namespace of its own, so whatever host a
// request names, nothing leaves the machine.

#include "CorvaneTestSupport/NetworkNamespace.h"
#include "VendorSdk/HttpProxy.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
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

_BdpMessageInterface table{};
unsigned short proxyPort = 0;
int siteListener = -1;
unsigned short sitePort = 0;
std::mutex answerMutex;
std::string answer;  // what the site sends on its next connection

int32_t OnMessage(void*, _BdpMessage message) {
    char summary[64];
    table.get_summary(message, summary);
    const char* url = nullptr;
    table.get_attribute(message, "url", &url);
    const char* method = nullptr;
    table.get_method(message, &method);
    char name[128];
    std::uint64_t iterator = 0;
    for (const char* value = table.first_header(message, name, &iterator); value;
         value = table.next_header(message, name, &iterator)) {
    }
    table.find_header(message, "content-type");
    _BdpBody body{};
    table.get_body(message, &body);
    return 1;
}

// Reads what arrives until the peer is quiet for `quietMs` or hangs up; with CORVANE_FUZZ_VERBOSE set, shows it.
void Drain(int fd, int quietMs) {
    static const bool verbose = std::getenv("CORVANE_FUZZ_VERBOSE") != nullptr;
    char buffer[16384];
    for (;;) {
        pollfd descriptor{fd, POLLIN, 0};
        if (::poll(&descriptor, 1, quietMs) <= 0) return;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        if (verbose) std::cerr.write(buffer, n) << '\n';
    }
}

void SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// The site: answers each connection with the answer of the moment once the request's head is in, then hangs up.
void ServeSite() {
    for (;;) {
        const int connection = ::accept4(siteListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            pollfd descriptor{connection, POLLIN, 0};
            if (::poll(&descriptor, 1, 2000) <= 0) break;
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(answerMutex);
            reply = answer;
        }
        SendAll(connection, reply);
        ::shutdown(connection, SHUT_WR);
        Drain(connection, 50);
        ::close(connection);
    }
}

int Connect(unsigned short port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

std::string runFolder;

void CleanUp() {
    BDP_PROXY_CLEANUP_C();
    ::unlink((runFolder + "/http-proxy.address").c_str());
    ::rmdir(runFolder.c_str());
}

std::string Replace(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CorvaneTestSupport::RecordStartingNetworkNamespace();
    if (::geteuid() == 0) {
        std::string error;
        if (!CorvaneTestSupport::EnterPrivateNetworkNamespace(error)) {
            std::cerr << error << '\n';
            std::exit(2);
        }
    } else {
        std::cerr << "not root: only the site's answers are fuzzed\n";
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvane-fuzz-http-XXXXXX";
    if (!::mkdtemp(folder.data())) std::exit(2);
    runFolder = folder;
    const std::string portFile = folder + "/http-proxy.address";
    // The explicit proxy alone: no packet-filter redirect, even in the namespace.
    ::setenv("CORVANE_NETFILTER", "off", 1);
    ::setenv("CORVANE_HTTP_PROXY_LISTEN", "127.0.0.1:0", 1);
    ::setenv("CORVANE_HTTP_PROXY_PORT_FILE", portFile.c_str(), 1);
    ::setenv("CORVANE_HTTP_PROXY_HEAD_TIMEOUT_MS", "1000", 1);
    ::setenv("CORVANE_HTTP_PROXY_BODY_PAUSE_MS", "1000", 1);
    ::setenv("CORVANE_HTTP_PROXY_SITE_TIMEOUT_MS", "1000", 1);
    ::setenv("CORVANE_HTTP_PROXY_CONNECT_TIMEOUT_MS", "500", 1);

    siteListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(siteListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(siteListener, 64) != 0 ||
        ::getsockname(siteListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::exit(2);
    sitePort = ntohs(address.sin_port);
    std::thread(ServeSite).detach();

    _BdpCallbacks callbacks{};
    callbacks.on_message = &OnMessage;
    std::uint32_t version = BDP_INTERFACE_VERSION;
    const std::uint16_t ports[] = {sitePort};
    if (BDP_PROXY_INIT_C(&table, nullptr, &callbacks, &version, ports, 1) != BDP_SUCCESS) {
        std::cerr << "the proxy did not start\n";
        std::exit(2);
    }
    std::atexit(&CleanUp);
    std::ifstream file(portFile);
    std::string listening;
    file >> listening;
    proxyPort = static_cast<unsigned short>(std::stoi(listening.substr(listening.rfind(':') + 1)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool siteAnswers = data[0] & 1;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string site = "127.0.0.1:" + std::to_string(sitePort);
    std::string request;
    {
        std::lock_guard<std::mutex> lock(answerMutex);
        if (siteAnswers) {
            answer = rest;
            request = "GET http://" + site + "/page HTTP/1.1\r\nHost: " + site + "\r\n\r\n";
        } else {
            answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 11\r\n\r\n<p>site</p>";
            request = Replace(rest, "@@", site);
            // Outside a namespace of its own a request could reach any host it names.
            if (::geteuid() != 0) return 0;
        }
    }
    // A refusal may be passing (the proxy still closing many connections of earlier inputs); one that lasts is a
    // proxy that stopped accepting.
    int client = Connect(proxyPort);
    for (int retry = 0; client < 0 && retry < 40; ++retry) {
        // Polls the connect itself: a fuzz target links none of the tests' support.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        client = Connect(proxyPort);
    }
    if (client < 0) {
        std::perror("the proxy does not accept");
        std::abort();
    }
    SendAll(client, request);
    ::shutdown(client, SHUT_WR);
    Drain(client, 3000);
    ::close(client);
    return 0;
}
