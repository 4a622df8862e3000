#include "Settings.h"

#include "NetfilterSupport/ProxySettings.h"

#include <algorithm>
#include <cstdint>
#include <thread>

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
    // Both default to the number of processors: a pipelining mail program's messages then spread over the cores.
    const std::uint64_t processors = std::max(2u, std::thread::hardware_concurrency());
    std::uint64_t threads = processors;
    std::uint64_t inFlight = processors;
    std::uint64_t clientMs = static_cast<std::uint64_t>(clientIdle.count());
    std::uint64_t serverMs = static_cast<std::uint64_t>(serverTimeout.count());
    if (!Number("CORVANE_POP3_PROXY_MEMORY_LIMIT", memoryLimit, error) ||
        !Number("CORVANE_POP3_PROXY_MEMORY_BUDGET", memoryBudget, error) ||
        !Number("CORVANE_POP3_PROXY_MESSAGE_LIMIT", messageLimit, error) ||
        !Number("CORVANE_POP3_PROXY_SPILL_BUDGET", spillBudget, error) ||
        !Number("CORVANE_POP3_PROXY_CLIENT_IDLE_MS", clientMs, error) ||
        !Number("CORVANE_POP3_PROXY_SERVER_TIMEOUT_MS", serverMs, error) ||
        !NetfilterSupport::NumberSetting("CORVANE_POP3_PROXY_CALLBACK_THREADS", 1024, threads, error) ||
        !NetfilterSupport::NumberSetting("CORVANE_POP3_PROXY_MESSAGES_IN_FLIGHT", 1024, inFlight, error))
        return false;
    if (threads == 0 || inFlight == 0) {
        error = "CORVANE_POP3_PROXY_CALLBACK_THREADS and CORVANE_POP3_PROXY_MESSAGES_IN_FLIGHT must be above 0";
        return false;
    }
    callbackThreads = static_cast<std::size_t>(threads);
    messagesInFlight = static_cast<std::size_t>(std::min(inFlight, threads));
    clientIdle = std::chrono::milliseconds(clientMs);
    serverTimeout = std::chrono::milliseconds(serverMs);
    if (const char* log = SettingValue("CORVANE_POP3_PROXY_LOG")) logFile = log;
    return true;
}

}  // namespace Pop3Proxy
