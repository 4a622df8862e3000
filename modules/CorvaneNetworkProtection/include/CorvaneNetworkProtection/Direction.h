#pragma once

#include <cstdint>

namespace CorvaneNetworkProtection {

// The traffic-direction code of a rule, numbered as the firewall library numbers it and carried unchanged by
// every side. The kernel, the desktop and the module all start a new rule with the same code, NewRule.
struct Direction {
    enum Enum : std::int32_t {
        NewRule = 3,
    };
};

}  // namespace CorvaneNetworkProtection
