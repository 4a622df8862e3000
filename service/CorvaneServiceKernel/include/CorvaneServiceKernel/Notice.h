#pragma once

#include "SF/Archive.h"

#include <string>

namespace CorvaneServiceKernel {

// A notice published by the notice service. The service's identifier of the item stays in the module (it keys
// the shown and dismissed bookkeeping), so two notices with equal texts look the same to clients. Same shape,
// and so the same bytes on the wire, as Promo.
struct Notice {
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
