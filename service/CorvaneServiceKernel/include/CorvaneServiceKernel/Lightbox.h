#pragma once

#include <cstdint>

namespace CorvaneServiceKernel {

// A light-box page of the desktop's main window (a page shown over the dimmed window) that every running
// desktop instance is asked to take down. The kernel relays the number unchanged and the desktop ignores one
// outside the table.
struct Lightbox {
    enum Enum : std::int32_t {
        PinManagement = 0,
        ApplicationFeatureUnavailable = 1,
    };
};

}  // namespace CorvaneServiceKernel
