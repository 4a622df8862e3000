#pragma once

#include "SF/Archive.h"

#include <cstdint>
#include <string>

namespace CorvaneIgnoreList {

// One path excluded from scanning. Same shape, and so the same bytes on the wire, as the scanner's ScanPath.
struct ExcludePath {
    std::uint64_t Id = 0;
    std::wstring Path;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Id & Path;
        // clang-format on
    }
};

}  // namespace CorvaneIgnoreList
