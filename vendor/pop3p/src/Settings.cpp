#include "Settings.h"

#include <cstdlib>

namespace Pop3Proxy {

namespace {

const char* Value(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

bool Number(const char* name, std::uint64_t& out, std::string& error) {
    const char* value = Value(name);
    if (!value) return true;
    char* end = nullptr;
    const unsigned long long number = std::strtoull(value, &end, 10);
    if (*end || *value == '-') {
        error = std::string(name) + " is not a number: " + value;
        return false;
    }
    out = number;
    return true;
}

bool Endpoint(const std::string& text, std::string& host, std::uint16_t& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    char* end = nullptr;
    const unsigned long number = std::strtoul(text.c_str() + colon + 1, &end, 10);
    if (*end || colon + 1 == text.size() || number > 65535) return false;
    host = text.substr(0, colon);
    port = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace

bool Settings::Read(std::string& error) {
    if (const char* listen = Value("CORVANE_POP3_PROXY_LISTEN")) {
        if (!Endpoint(listen, listenAddress, listenPort) || listenAddress.rfind("127.", 0) != 0) {
            error = std::string("CORVANE_POP3_PROXY_LISTEN must be a loopback address:port: ") + listen;
            return false;
        }
    }
    if (const char* file = Value("CORVANE_POP3_PROXY_PORT_FILE")) portFile = file;
    if (const char* upstream = Value("CORVANE_POP3_PROXY_UPSTREAM")) {
        if (!Endpoint(upstream, upstreamHost, upstreamPort) || upstreamPort == 0) {
            error = std::string("CORVANE_POP3_PROXY_UPSTREAM must be host:port: ") + upstream;
            return false;
        }
    }
    std::uint64_t clientMs = static_cast<std::uint64_t>(clientIdle.count());
    std::uint64_t serverMs = static_cast<std::uint64_t>(serverTimeout.count());
    if (!Number("CORVANE_POP3_PROXY_MEMORY_LIMIT", memoryLimit, error) ||
        !Number("CORVANE_POP3_PROXY_MEMORY_BUDGET", memoryBudget, error) ||
        !Number("CORVANE_POP3_PROXY_MESSAGE_LIMIT", messageLimit, error) ||
        !Number("CORVANE_POP3_PROXY_CLIENT_IDLE_MS", clientMs, error) ||
        !Number("CORVANE_POP3_PROXY_SERVER_TIMEOUT_MS", serverMs, error))
        return false;
    clientIdle = std::chrono::milliseconds(clientMs);
    serverTimeout = std::chrono::milliseconds(serverMs);
    if (const char* log = Value("CORVANE_POP3_PROXY_LOG")) logFile = log;
    return true;
}

}  // namespace Pop3Proxy
