#pragma once

#include "SF/Archive.h"

#include <string>

namespace CorvaneServiceKernel {

// The program a firewall rule is for.
struct Process {
    // Full path of the program's file; empty when the rule names no program.
    std::wstring Path;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Path;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
