#pragma once

#include "SF/Archive.h"

#include <string>

namespace CorvaneServiceKernel {

// One parental-control preset. The kernel converts between it and the parental-control module's preset object.
struct ParentalControlPreset {
    // Given by the parental-control module; the built-in presets have fixed GUID texts.
    std::wstring Id;
    std::wstring Name;
    // The selection as the text of a 100-position bit set (std::bitset<100>'s form): the last character is
    // category 0. "0" is the empty selection.
    std::string Categories = "0";
};

// The wire order is not the declaration order: the name first and the identity last, and every peer reads it so.
inline void serialize(SF::Archive& ar, ParentalControlPreset& preset) {
    // clang-format off
    ar & preset.Name & preset.Categories & preset.Id;
    // clang-format on
}

}  // namespace CorvaneServiceKernel
