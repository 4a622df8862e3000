#pragma once

#include "SF/Archive.h"

#include <cstdint>
#include <string>

namespace CorvaneScanner {

// One stored path of a scan type's path list. The module assigns the identifier (its row number); the kernel
// passes the record on unchanged. The ignore list's ExcludePath and ExcludeExtension and the parental control's
// ExcludeUrl have the same shape and so the same bytes on the wire.
struct ScanPath {
    std::uint64_t Id = 0;
    std::wstring Path;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Id & Path;
        // clang-format on
    }
};

}  // namespace CorvaneScanner
