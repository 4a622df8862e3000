#pragma once

#include "SF/Archive.h"

#include <cstdint>
#include <string>

namespace CorvaneIgnoreList {

// One file extension excluded from scanning. Same shape, and so the same bytes on the wire, as the scanner's
// ScanPath.
struct ExcludeExtension {
    std::uint64_t Id = 0;
    std::wstring Extension;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Id & Extension;
        // clang-format on
    }
};

}  // namespace CorvaneIgnoreList
