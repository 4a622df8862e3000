#pragma once

#include "SF/Archive.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// Progress of a definitions download, copied from the updater module's progress object.
struct DefinitionsUpdaterProgress {
    // Percent: Downloaded * 100 / Total, at most 100, and 0 while Total is 0.
    double Position = 0;
    std::wstring FileName;
    std::uint64_t Downloaded = 0;
    // 0 until the updater knows the size; the desktop then shows no download line.
    std::uint64_t Total = 0;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Position & FileName & Downloaded & Total;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
