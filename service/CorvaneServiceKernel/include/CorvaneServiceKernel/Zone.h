#pragma once

#include "CorvaneNetworkProtection/Action.h"
#include "CorvaneServiceKernel/Network.h"
#include "SF/Archive.h"

namespace CorvaneServiceKernel {

// One address of an adapter's profile with the verdict the profile gives it.
struct Zone {
    CorvaneServiceKernel::Network Network;
    CorvaneNetworkProtection::Action::Enum Action = CorvaneNetworkProtection::Action::Allow;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Network & Action;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
