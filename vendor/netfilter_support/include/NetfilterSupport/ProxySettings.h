#pragma once

#include <cstdint>
#include <string>

// The parts of the proxies' settings that read alike: environment values, numbers and host:port pairs.
namespace NetfilterSupport {

// The value of the environment variable `name`; null when it is unset or empty.
const char* SettingValue(const char* name);

// Reads `name` as a decimal number up to `maximum` into `value`, which an unset setting leaves as it is; false with
// the reason for anything else.
bool NumberSetting(const char* name, std::uint64_t maximum, std::uint64_t& value, std::string& error);

// Splits "host:port" at its last colon; false when either part is missing or the port is not a number up to 65535.
bool SplitHostPort(const std::string& text, std::string& host, std::uint16_t& port);

// Whether `address` is a numeric loopback address: 127.0.0.0/8, or ::1 too unless `ipv4Only`.
bool IsLoopbackAddress(const std::string& address, bool ipv4Only);

}  // namespace NetfilterSupport
