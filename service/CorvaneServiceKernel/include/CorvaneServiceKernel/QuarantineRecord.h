#pragma once

#include "SF/Archive.h"

#include <string>

namespace CorvaneServiceKernel {

// One item in the quarantine. Same shape, and so the same bytes on the wire, as Notice and Promo.
struct QuarantineRecord {
    // The quarantine's identifier: what DeleteRecords and RestoreRecords take back.
    std::wstring Id;
    std::wstring Path;
    std::wstring ThreatName;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Id & Path & ThreatName;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
