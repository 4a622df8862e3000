#pragma once

#include <cstdint>

namespace CorvaneScanner {

// What the scanner module is doing, as the director's state word holds it and CurrentState reports it. The kernel
// starts a scan only in Idle; in ThreatsPending the last scan's report holds detections nobody has acted on yet,
// so the desktop turns to them instead of starting another scan.
struct State {
    enum Enum : std::int32_t {
        Idle = 0,
        Scanning = 1,
        ScanPaused = 2,
        ThreatsPending = 3,
        Cleaning = 4,
        CleanPaused = 5,
    };
};

}  // namespace CorvaneScanner
