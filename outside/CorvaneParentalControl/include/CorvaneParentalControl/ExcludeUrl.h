#pragma once

#include "SF/Archive.h"

#include <cstdint>
#include <string>

namespace CorvaneParentalControl {

// One web address excluded from a preset's filtering. Same shape, and so the same bytes on the wire, as the
// scanner's ScanPath.
struct ExcludeUrl {
    std::uint64_t Id = 0;
    std::wstring Url;
};

inline void serialize(SF::Archive& ar, ExcludeUrl& url) {
    // clang-format off
    ar & url.Id & url.Url;
    // clang-format on
}

}  // namespace CorvaneParentalControl
