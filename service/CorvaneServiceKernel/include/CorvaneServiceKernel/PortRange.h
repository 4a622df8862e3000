#pragma once

#include "SF/Archive.h"

#include <cstdint>

namespace CorvaneServiceKernel {

// A range of ports, both bounds included; a single port has equal bounds. The bounds are never compared, so a
// reversed range travels as it was given.
struct PortRange {
    std::uint32_t MinValue = 0;
    std::uint32_t MaxValue = 0;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & MinValue & MaxValue;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
