#pragma once

#include "SF/Archive.h"

#include <string>

namespace CorvaneServiceKernel {

// A network adapter as the firewall library reports it.
struct Adapter {
    // The adapter's name in the firewall library: the AdapterName of its profile.
    std::string Name;
    std::wstring FriendlyName;
    std::wstring Description;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Name & FriendlyName & Description;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
