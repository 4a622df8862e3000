#pragma once

#include <cstdint>

namespace CorvaneAntiSpam {

// The anti-spam level, in rising aggressiveness. The anti-spam module translates it to and from the engine's
// own aggressiveness numbers; the kernel carries the number unchanged.
struct ProtectionLevel {
    enum Enum : std::int32_t {
        Low = 0,
        Medium = 1,
        High = 2,
    };
};

}  // namespace CorvaneAntiSpam
