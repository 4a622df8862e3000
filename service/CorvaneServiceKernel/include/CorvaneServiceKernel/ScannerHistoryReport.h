#pragma once

#include "CorvaneCommon/ScanMode.h"
#include "CorvaneCommon/ScanType.h"
#include "SF/Archive.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// One stored scan of the scan history.
struct ScannerHistoryReport {
    std::uint64_t Id = 0;
    CorvaneCommon::ScanMode::Enum ScanMode = CorvaneCommon::ScanMode::Manual;
    CorvaneCommon::ScanType::Enum ScanType = CorvaneCommon::ScanType::Quick;
    // UTC in the basic ISO 8601 form the scan history stores ("YYYYMMDDTHHMMSS", then "." and six digits of
    // microseconds when they are not all zero). EndTime is empty while the scan runs.
    std::wstring StartTime;
    std::wstring EndTime;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Id & ScanMode & ScanType & StartTime & EndTime;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
