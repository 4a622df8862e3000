#pragma once

#include "SF/Archive.h"

#include <string>

namespace CorvaneServiceKernel {

// One item in the quarantine.
struct QuarantineRecord {
    // The quarantine's identifier: what DeleteRecords and RestoreRecords take back.
    std::wstring Id;
    std::wstring Path;
    std::wstring ThreatName;
    // When it was quarantined, in seconds since 1970-01-01 UTC; 0 when the store did not say.
    std::int64_t QuarantineTime = 0;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Id & Path & ThreatName & QuarantineTime;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
