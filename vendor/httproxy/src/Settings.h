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
    // Message callbacks that may run at once; further connections wait their turn.
    std::size_t callbackSlots = 8;
    std::uint32_t maxBodySize = 1024 * 1024;

    // Reads CORVANE_HTTP_PROXY_*; false with the reason for a bad value.
    bool Read(std::string& error);
};

}  // namespace HttpProxy
