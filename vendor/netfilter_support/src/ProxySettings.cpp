/*
 * Parses proxy settings strictly, so that a malformed value is reported as such and the caller's
 * outputs change only on success.
 */
#include "NetfilterSupport/ProxySettings.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstdlib>

namespace NetfilterSupport {

const char* SettingValue(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

bool NumberSetting(const char* name, std::uint64_t maximum, std::uint64_t& value, std::string& error) {
    const char* text = SettingValue(name);
    if (!text) return true;
    char* end = nullptr;
    // strtoull reports overflow through errno, which it never clears on success, so an older error
    // would look like a bad number.
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    // strtoull itself would skip a leading space and accept a sign, turning "-1" into the largest
    // 64-bit value.
    if (errno != 0 || *end != '\0' || *text == '-' || *text == '+' || *text == ' ' || parsed > maximum) {
        error = std::string(name) + " is not a number up to " + std::to_string(maximum) + ": \"" + text + "\"";
        return false;
    }
    value = parsed;
    return true;
}

bool SplitHostPort(const std::string& text, std::string& host, std::uint16_t& port) {
    // Taking the last colon lets the host contain colons: "[::1]:8080" gives "[::1]", brackets
    // kept, and 8080.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long number = std::strtoul(text.c_str() + colon + 1, &end, 10);
    if (errno != 0 || *end != '\0' || text[colon + 1] == '-' || text[colon + 1] == '+' || number > 65535) return false;
    host = text.substr(0, colon);
    port = static_cast<std::uint16_t>(number);
    return true;
}

bool IsLoopbackAddress(const std::string& address, bool ipv4Only) {
    in_addr ipv4{};
    if (::inet_pton(AF_INET, address.c_str(), &ipv4) == 1) return (ntohl(ipv4.s_addr) >> 24) == 127;
    in6_addr ipv6{};
    return !ipv4Only && ::inet_pton(AF_INET6, address.c_str(), &ipv6) == 1 && IN6_IS_ADDR_LOOPBACK(&ipv6);
}

}  // namespace NetfilterSupport
