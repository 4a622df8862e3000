#pragma once

#include "CorvaneRealTimeProtectionHistory/RecordType.h"
#include "SF/Archive.h"

#include <cstdint>
#include <string>

namespace CorvaneRealTimeProtectionHistory {

// One entry of the real-time protection history. The module fills each member from the column of the same
// name in its database.
struct Record {
    std::int32_t Id = 0;
    // UTC, ISO 8601 basic form ("YYYYMMDDTHHMMSS", with "." and six digits of microseconds when they are not
    // zero), as the history module writes it. Readers parse it with StringHelper::ParseTimeText.
    std::wstring Time;
    RecordType::Enum Type = RecordType::RTPInfectedObject;
    // The Id of the detail record of kind Type.
    std::int32_t ObjectId = 0;
};

// The wire order is not the declaration order: Type travels before Time, and every peer reads it so.
inline void serialize(SF::Archive& ar, Record& record) {
    // clang-format off
    ar & record.Id & record.Type & record.Time & record.ObjectId;
    // clang-format on
}

}  // namespace CorvaneRealTimeProtectionHistory
