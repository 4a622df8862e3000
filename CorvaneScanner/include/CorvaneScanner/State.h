#pragma once

#include <cstdint>

namespace CorvaneScanner {

// What the scanner module is doing. The kernel starts a scan only in Idle; in ScanFinished the results wait on
// the scan summary page, so the desktop turns to them instead of starting another scan.
struct State {
    enum Enum : std::int32_t {
        Idle = 0,
        Scanning = 1,
        ScanPaused = 2,
        ScanFinished = 3,
        Cleaning = 4,
        CleanPaused = 5,
    };
};

}  // namespace CorvaneScanner
