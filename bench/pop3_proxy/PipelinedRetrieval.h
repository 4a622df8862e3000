#pragma once

// The mail program's side of the POP3 benchmarks: every message retrieved over one connection, pipelined, as a
// mail program does when the server offers PIPELINING.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

// The processor time of the whole process (test server, proxy and client), in microseconds.
inline double ProcessorMicroseconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
}

struct Rate {
    double perSecond = 0;
    // Of all threads together: on a busy machine, where the stages cannot run side by side, this is what counts.
    double processorPerMessage = 0;
};

// The best of the rounds so far: the highest rate and the least processor time.
inline void KeepBest(Rate& best, const Rate& round, bool first) {
    best.perSecond = std::max(best.perSecond, round.perSecond);
    best.processorPerMessage =
        first ? round.processorPerMessage : std::min(best.processorPerMessage, round.processorPerMessage);
}

// A connection to the port on 127.0.0.1; the benchmark ends when there is none.
inline int ConnectLoopback(std::uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        std::perror("connect");
        std::exit(1);
    }
    return socket;
}

inline Rate Retrieve(std::uint16_t port, int messages) {
    const int socket = ConnectLoopback(port);
    std::string buffer;
    char chunk[65536];
    auto fill = [&] {
        const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
        if (got <= 0) {
            std::fprintf(stderr, "connection closed\n");
            std::exit(1);
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
    };
    while (buffer.find("\r\n") == std::string::npos) fill();
    buffer.clear();
    const auto start = std::chrono::steady_clock::now();
    const double processor = ProcessorMicroseconds();
    // Pipelined, as a mail program does when the server offers PIPELINING: every RETR at once, then the answers.
    std::string commands;
    for (int i = 1; i <= messages; ++i) commands += "RETR " + std::to_string(i) + "\r\n";
    std::thread sender([&] { ::send(socket, commands.data(), commands.size(), MSG_NOSIGNAL); });
    std::size_t at = 0;
    for (int answers = 0; answers < messages;) {
        const auto end = buffer.find("\r\n.\r\n", at);
        if (end != std::string::npos) {
            ++answers;
            at = end + 5;
            continue;
        }
        buffer.erase(0, at);
        at = buffer.size() > 4 ? buffer.size() - 4 : 0;
        fill();
    }
    sender.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double used = ProcessorMicroseconds() - processor;
    ::close(socket);
    return Rate{messages / seconds, used / messages};
}
