#include "Settings.h"

#include "NetfilterSupport/ProxySettings.h"

#include <cstdint>

namespace Pop3Proxy {

namespace {

using NetfilterSupport::SettingValue;

bool Number(const char* name, std::uint64_t& out, std::string& error) {
    return NetfilterSupport::NumberSetting(name, UINT64_MAX, out, error);
}

}  // namespace

bool Settings::Read(std::string& error) {
    if (const char* listen = SettingValue("CORVANE_POP3_PROXY_LISTEN")) {
        if (!NetfilterSupport::SplitHostPort(listen, listenAddress, listenPort) ||
            !NetfilterSupport::IsLoopbackAddress(listenAddress, true)) {
            error = std::string("CORVANE_POP3_PROXY_LISTEN must be a loopback address:port: ") + listen;
            return false;
        }
    }
    if (const char* file = SettingValue("CORVANE_POP3_PROXY_PORT_FILE")) portFile = file;
    if (const char* upstream = SettingValue("CORVANE_POP3_PROXY_UPSTREAM")) {
        if (!NetfilterSupport::SplitHostPort(upstream, upstreamHost, upstreamPort) || upstreamPort == 0) {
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
    if (const char* log = SettingValue("CORVANE_POP3_PROXY_LOG")) logFile = log;
    return true;
}

}  // namespace Pop3Proxy
