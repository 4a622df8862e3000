#pragma once

#include <cstdint>

namespace CorvaneNetworkProtection {

// The stealth-mode code of an adapter's profile, numbered as the firewall library numbers it. Every side
// carries the code unchanged; only "off" has a meaning the suite relies on (the module applies every profile
// with it, and a new profile starts with it).
struct Stealth {
    enum Enum : std::int32_t {
        Disabled = 1,
    };
};

}  // namespace CorvaneNetworkProtection
