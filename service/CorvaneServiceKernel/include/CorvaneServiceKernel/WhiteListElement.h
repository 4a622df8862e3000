#pragma once

#include "SF/Archive.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// One entry of the e-mail safe list; the kernel converts it member by member to and from the e-mail protection
// module's entry.
struct WhiteListElement {
    std::uint64_t Id = 0;
    std::wstring Email;
    std::wstring Description;
};

// The wire order is not the declaration order: the identity travels last, and every peer reads it so.
inline void serialize(SF::Archive& ar, WhiteListElement& element) {
    // clang-format off
    ar & element.Email & element.Description & element.Id;
    // clang-format on
}

}  // namespace CorvaneServiceKernel
