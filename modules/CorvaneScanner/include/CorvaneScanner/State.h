#pragma once

#include <cstdint>

namespace CorvaneScanner {

// What the scanner module is doing, as the director's state word holds it and CurrentState reports it. In
// ThreatsPending no scan or clean runs and a report holds detections nobody has acted on yet. A report's waiting
// threats belong to the user who started its scan: for that user (CurrentStateFor) the state is ThreatsPending and
// the desktop turns to them instead of starting another scan; other users' scans, and the scheduler's, start anyway.
struct State {
    enum Enum : std::int32_t {
        Idle = 0,
        Scanning = 1,
        ScanPaused = 2,
        ThreatsPending = 3,
        Cleaning = 4,
        CleanPaused = 5,
    };

    // Whether a scan or a clean runs (or is paused).
    static bool Running(Enum state) { return state != Idle && state != ThreatsPending; }
};

// Who started a run: a user id, or the service itself (the scan scheduler), which no user id names.
constexpr std::uint32_t ServiceOwner = 0xFFFFFFFFu;

}  // namespace CorvaneScanner
