#pragma once

#include <cstdint>

namespace CorvaneServiceKernel {

// The page the desktop is asked to bring up. The kernel relays the number unchanged and the desktop ignores
// one outside the table.
struct Page {
    enum Enum : std::int32_t {
        Home = 0,
        Scan = 1,
        RealTimeProtectionHistory = 2,
    };
};

}  // namespace CorvaneServiceKernel
