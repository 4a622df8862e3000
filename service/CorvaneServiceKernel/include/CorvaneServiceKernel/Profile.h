#pragma once

#include "CorvaneNetworkProtection/Stealth.h"
#include "CorvaneServiceKernel/Zone.h"
#include "SF/Archive.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// The firewall settings of one network adapter, keyed by the adapter's name. A default profile has stealth 0,
// not the module's "off" (1): the module fills every profile it hands out, and clients send an empty one.
struct Profile {
    // The Name of the adapter (see Adapter).
    std::string AdapterName;
    // The firewall library's profile flag bits; carried, never read.
    std::uint32_t Flags = 0;
    CorvaneNetworkProtection::Stealth::Enum Stealth{};
    // In the order the module keeps them.
    std::vector<Zone> Zones;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & AdapterName & Flags & Stealth & Zones;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
