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
    // "Not readable by the caller": how many objects a scan run for a user who is no administrator left out because
    // that user could not open them for reading. They are counted here and listed nowhere. 0 for every other scan.
    // Last on the wire, after the fields older programs read.
    std::uint64_t NotReadableByCaller = 0;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Id & ScanMode & ScanType & StartTime & EndTime & NotReadableByCaller;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
