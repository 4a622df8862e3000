#pragma once

#include "CorvaneCommon/ScanType.h"
#include "CorvaneScannerScheduler/Period.h"
#include "SF/Archive.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// The schedule of automatic scans in one answer (IRpcScannerScheduler::QuerySchedule), as its methods give each part
// (without the scheduler module: not initialised, and each part the answer its own method gives then), so that a page
// that shows when the next scan runs reads it in one round trip.
struct ScannerSchedule {
    bool Initialized = false;
    bool Enabled = false;
    CorvaneScannerScheduler::Period::Enum Period = CorvaneScannerScheduler::Period::Daily;
    CorvaneCommon::ScanType::Enum ScanType = CorvaneCommon::ScanType::Quick;
    // ISO basic text, as ScanTime gives it.
    std::string ScanTime;
    // One entry a day, 1 for a day the scan runs on, as QueryWeekDays and QueryMonthDays give them.
    std::vector<std::int32_t> WeekDays;
    std::vector<std::int32_t> MonthDays;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Initialized & Enabled & Period & ScanType & ScanTime & WeekDays & MonthDays;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
