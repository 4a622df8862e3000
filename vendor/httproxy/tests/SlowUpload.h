#pragma once

// The slow uploads of one user that the proxy's tests and its benchmark send: many at once, each in pieces as over a
// slow line, each reading its answer only once it sent everything, as ordinary clients do.

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <thread>

namespace HttpProxyTest {

// The descriptors this process holds.
inline std::size_t OpenDescriptors() {
    std::size_t count = 0;
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        while (::readdir(folder)) ++count;
        ::closedir(folder);
    }
    return count;
}

// Counts the clients connected and lets each go on once all `clients` are (or after 20 s).
inline void AllConnected(std::atomic<int>& connected, int clients) {
    ++connected;
    // Polls the count itself: the benchmark shares this header and links none of the tests' support.
    for (int i = 0; i < 400 && connected < clients; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// A post of `size` bytes through the explicit proxy to `url`, sent in 16 KiB pieces 50 ms apart (about 3 s for
// 1 MiB) through a small send buffer once all `clients` connected, so it is still sending when a refusal comes: the
// status it got when it was sent whole and a status line came, 0 when the connection was reset or closed before
// one, -1 when it could not be sent whole.
inline int SlowPost(unsigned short proxyPort, const std::string& url, std::size_t size, std::atomic<int>& connected,
                    int clients) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int sendBuffer = 32 * 1024;
    ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(proxyPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool reached = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    AllConnected(connected, clients);
    if (!reached) {
        ::close(socket);
        return -1;
    }
    const std::string head = "POST " + url + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                             std::to_string(size) + "\r\nConnection: close\r\n\r\n";
    const std::string piece(16 * 1024, 'p');
    bool sent = ::send(socket, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size());
    for (std::size_t left = size; sent && left > 0;) {
        const std::size_t now = left < piece.size() ? left : piece.size();
        for (std::size_t at = 0; sent && at < now;) {
            const ssize_t put = ::send(socket, piece.data() + at, now - at, MSG_NOSIGNAL);
            sent = put > 0;
            if (sent) at += static_cast<std::size_t>(put);
        }
        left -= now;
        // The upload's pace, as the test asks: pieces 50 ms apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    int status = -1;
    if (sent) {
        std::string answer;
        char buffer[4096];
        pollfd readable{socket, POLLIN, 0};
        while (answer.find("\r\n") == std::string::npos && ::poll(&readable, 1, 60000) == 1) {
            const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(got));
        }
        status = answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
    }
    ::close(socket);
    return status;
}

}  // namespace HttpProxyTest
