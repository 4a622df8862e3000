#pragma once

#include "SF/Archive.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// One installed product from the incompatible-software detection list. The desktop shows Vendor, one blank and
// Product; Extra and Code only travel.
struct Incompatible {
    std::wstring Vendor;
    std::wstring Product;
    std::wstring Extra;
    std::int32_t Code = 0;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Vendor & Product & Extra & Code;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
