#pragma once

#include "CorvaneCommon/ComponentId.h"
#include "SF/Archive.h"

#include <string>

namespace CorvaneServiceKernel {

// One component for which the update service offers a newer version.
struct InstallerComponent {
    // The default is the installer, not component 0.
    CorvaneUpdaterKernel::ComponentId::Enum Id = CorvaneUpdaterKernel::ComponentId::CorvaneInstaller;
    // Four numbers joined by ".", major first; empty when the module reports none.
    std::wstring InstalledVersion;
    std::wstring AvailableVersion;
    std::wstring Notes;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Id & InstalledVersion & AvailableVersion & Notes;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
