#pragma once

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// The overall protection state the notification center derives from its notifications.
struct ProtectionStatus {
    enum Enum : std::int32_t {
        Active = 0,
        AtRisk = 1,
        Inactive = 2,
    };

    // The desktop writes the text into its page as a state attribute. A number outside the table is logged and
    // gives empty text.
    static std::wstring ToString(Enum value);
};

}  // namespace CorvaneServiceKernel
