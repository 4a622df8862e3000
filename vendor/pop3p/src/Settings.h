#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Pop3Proxy {

// The proxy's settings, read from the environment at INIT.
struct Settings {
    // CORVANE_POP3_PROXY_LISTEN: a loopback address and port; port 0 picks a free one.
    std::string listenAddress = "127.0.0.1";
    std::uint16_t listenPort = 8110;
    // CORVANE_POP3_PROXY_PORT_FILE: where the port listened on is written; empty for none.
    std::string portFile;
    // CORVANE_POP3_PROXY_UPSTREAM: host:port every client is relayed to; empty for the original destination.
    std::string upstreamHost;
    std::uint16_t upstreamPort = 0;
    // CORVANE_POP3_PROXY_MEMORY_LIMIT: the largest message held in memory, in bytes.
    std::uint64_t memoryLimit = 8ull << 20;
    // CORVANE_POP3_PROXY_MEMORY_BUDGET: the bytes all sessions together hold in memory.
    std::uint64_t memoryBudget = 64ull << 20;
    // CORVANE_POP3_PROXY_SPILL_BUDGET: the bytes all sessions' message files together hold on disk; 0 (the default)
    // for 2 GiB or a quarter of the free space of their file system at INIT, whichever is smaller.
    std::uint64_t spillBudget = 0;
    // CORVANE_POP3_PROXY_MESSAGE_LIMIT: a larger message is relayed unscanned.
    std::uint64_t messageLimit = 1ull << 30;
    // CORVANE_POP3_PROXY_CLIENT_IDLE_MS and CORVANE_POP3_PROXY_SERVER_TIMEOUT_MS.
    std::chrono::milliseconds clientIdle{10 * 60 * 1000};
    std::chrono::milliseconds serverTimeout{2 * 60 * 1000};
    // CORVANE_POP3_PROXY_CALLBACK_THREADS: the workers that run the callback for sessions whose mail program asked
    // for several messages at once.
    std::size_t callbackThreads = 0;
    // CORVANE_POP3_PROXY_MESSAGES_IN_FLIGHT: how many messages of one session are offered at once, at most
    // callbackThreads; 1 offers each on the session's own thread, one after the other.
    std::size_t messagesInFlight = 0;
    // CORVANE_POP3_PROXY_LOG: the log file; empty for standard error.
    std::string logFile;

    // False with the reason when a setting is malformed.
    bool Read(std::string& error);
};

}  // namespace Pop3Proxy
