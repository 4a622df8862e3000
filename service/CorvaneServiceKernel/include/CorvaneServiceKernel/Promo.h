#pragma once

#include "SF/Archive.h"

#include <string>

namespace CorvaneServiceKernel {

// A promotion published by the promotion service. The service's identifier of the item stays in the module.
// Same shape, and so the same bytes on the wire, as Notice.
struct Promo {
    std::wstring Title;
    std::wstring Short;
    std::wstring DetailUrl;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Title & Short & DetailUrl;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
