#include "Settings.h"

#include <boost/asio/ip/address.hpp>

#include <cstdlib>
#include <thread>

namespace HttpProxy {

namespace {

bool Number(const char* name, unsigned long long maximum, unsigned long long& value, std::string& error) {
    const char* text = std::getenv(name);
    if (!text || !*text) return true;
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || *text == '-' || parsed > maximum) {
        error = std::string(name) + " is not a number up to " + std::to_string(maximum) + ": \"" + text + "\"";
        return false;
    }
    value = parsed;
    return true;
}

bool Milliseconds(const char* name, std::chrono::milliseconds& value, std::string& error) {
    unsigned long long number = static_cast<unsigned long long>(value.count());
    if (!Number(name, 24ull * 3600 * 1000, number, error)) return false;
    if (number == 0) {
        error = std::string(name) + " must be above 0";
        return false;
    }
    value = std::chrono::milliseconds(number);
    return true;
}

}  // namespace

bool Settings::Read(std::string& error) {
    if (const char* listen = std::getenv("CORVANE_HTTP_PROXY_LISTEN"); listen && *listen) {
        const std::string text = listen;
        const auto colon = text.rfind(':');
        boost::system::error_code bad;
        const auto address =
            boost::asio::ip::make_address(colon == std::string::npos ? text : text.substr(0, colon), bad);
        char* end = nullptr;
        const unsigned long port = colon == std::string::npos ? 0 : std::strtoul(text.c_str() + colon + 1, &end, 10);
        if (bad || colon == std::string::npos || *end != '\0' || port > 65535 || colon + 1 == text.size()) {
            error = "CORVANE_HTTP_PROXY_LISTEN is not an address and port: \"" + text + "\"";
            return false;
        }
        if (!address.is_loopback()) {
            error = "CORVANE_HTTP_PROXY_LISTEN must be a loopback address: \"" + text + "\"";
            return false;
        }
        listenAddress = address.to_string();
        listenPort = static_cast<unsigned short>(port);
    }
    if (const char* file = std::getenv("CORVANE_HTTP_PROXY_PORT_FILE")) portFile = file;
    unsigned long long connections = maxConnections;
    unsigned long long slots = std::max(4u, 2 * std::thread::hardware_concurrency());
    if (!Number("CORVANE_HTTP_PROXY_MAX_CONNECTIONS", 1000000, connections, error) ||
        !Number("CORVANE_HTTP_PROXY_CALLBACK_THREADS", 1024, slots, error) ||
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
    callbackSlots = slots;
    return true;
}

}  // namespace HttpProxy
