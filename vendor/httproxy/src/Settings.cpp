#include "Settings.h"

#include "NetfilterSupport/ProxySettings.h"

#include <algorithm>
#include <thread>

namespace HttpProxy {

namespace {

bool Milliseconds(const char* name, std::chrono::milliseconds& value, std::string& error) {
    std::uint64_t number = static_cast<std::uint64_t>(value.count());
    if (!NetfilterSupport::NumberSetting(name, 24ull * 3600 * 1000, number, error)) return false;
    if (number == 0) {
        error = std::string(name) + " must be above 0";
        return false;
    }
    value = std::chrono::milliseconds(number);
    return true;
}

}  // namespace

bool Settings::Read(std::string& error) {
    if (const char* listen = NetfilterSupport::SettingValue("CORVANE_HTTP_PROXY_LISTEN")) {
        std::string address;
        std::uint16_t port = 0;
        if (!NetfilterSupport::SplitHostPort(listen, address, port) ||
            !NetfilterSupport::IsLoopbackAddress(address, false)) {
            error = std::string("CORVANE_HTTP_PROXY_LISTEN must be a loopback address and port: \"") + listen + "\"";
            return false;
        }
        listenAddress = address;
        listenPort = port;
    }
    if (const char* file = NetfilterSupport::SettingValue("CORVANE_HTTP_PROXY_PORT_FILE")) portFile = file;
    std::uint64_t connections = maxConnections;
    std::uint64_t budget = memoryBudget;
    std::uint64_t perUser = 0;
    std::uint64_t slots = std::max(4u, 2 * std::thread::hardware_concurrency());
    if (!NetfilterSupport::NumberSetting("CORVANE_HTTP_PROXY_MAX_CONNECTIONS", 1000000, connections, error) ||
        !NetfilterSupport::NumberSetting("CORVANE_HTTP_PROXY_CALLBACK_THREADS", 1024, slots, error) ||
        !NetfilterSupport::NumberSetting("CORVANE_HTTP_PROXY_MEMORY_BUDGET", UINT64_MAX, budget, error) ||
        !NetfilterSupport::NumberSetting("CORVANE_HTTP_PROXY_USER_CONNECTIONS", 1000000, perUser, error) ||
        !Milliseconds("CORVANE_HTTP_PROXY_TUNNEL_IDLE_MS", tunnelIdle, error) ||
        !Milliseconds("CORVANE_HTTP_PROXY_CONNECT_TIMEOUT_MS", connectTimeout, error) ||
        !Milliseconds("CORVANE_HTTP_PROXY_HEAD_TIMEOUT_MS", headTimeout, error) ||
        !Milliseconds("CORVANE_HTTP_PROXY_BODY_PAUSE_MS", bodyPause, error) ||
        !Milliseconds("CORVANE_HTTP_PROXY_SITE_TIMEOUT_MS", siteTimeout, error))
        return false;
    if (connections == 0 || slots == 0) {
        error = "CORVANE_HTTP_PROXY_MAX_CONNECTIONS and CORVANE_HTTP_PROXY_CALLBACK_THREADS must be above 0";
        return false;
    }
    maxConnections = connections;
    memoryBudget = budget;
    userConnections = perUser != 0 ? perUser : std::max<std::uint64_t>(1, connections - connections / 4);
    callbackSlots = slots;
    return true;
}

}  // namespace HttpProxy
