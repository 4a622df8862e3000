#pragma once

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// A kind of product the suite registers with the security center. The antivirus kind stands for the antivirus
// and the antispyware registrations together.
struct WscProduct {
    enum Enum : std::int32_t {
        Antivirus = 0,
        Firewall = 1,
    };

    // The text stored in WscStatus.db; empty for a number outside the table.
    static std::wstring ToString(Enum value);
};

}  // namespace CorvaneServiceKernel
