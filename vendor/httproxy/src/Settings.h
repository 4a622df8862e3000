#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace HttpProxy {

// The proxy's settings, read from the environment when it starts.
struct Settings {
    std::string listenAddress = "127.0.0.1";
    unsigned short listenPort = 8780;
    // With port 0 the chosen address ("127.0.0.1:port") is written here, so tests never guess a port.
    std::string portFile;
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds headTimeout{10000};
    std::chrono::milliseconds bodyPause{30000};
    std::chrono::milliseconds siteTimeout{60000};
    std::size_t maxConnections = 512;
    // The connections one user may hold at once; 0 for three quarters of maxConnections, so others keep a quarter.
    std::size_t userConnections = 0;
    // Message callbacks that may run at once; further connections wait their turn.
    std::size_t callbackSlots = 8;
    std::uint32_t maxBodySize = 1024 * 1024;
    // The bytes all connections together may hold of message bodies waiting for the check.
    std::uint64_t memoryBudget = 256ull << 20;
    // How long a tunnel (CONNECT, or an Upgrade after 101) may carry nothing either way.
    std::chrono::milliseconds tunnelIdle{5 * 60 * 1000};
    // A refused connection is read on and what comes discarded, after its answer, until the client closes or it
    // has sent this much or this long: a client still sending its request then reads the answer instead of a reset.
    // At most drainConnections are read on at once; those beyond are closed at once.
    std::uint64_t drainBytes = 8ull << 20;
    std::chrono::milliseconds drainTime{15000};
    std::size_t drainConnections = 512;

    // Reads CORVANE_HTTP_PROXY_*; false with the reason for a bad value.
    bool Read(std::string& error);
};

}  // namespace HttpProxy
