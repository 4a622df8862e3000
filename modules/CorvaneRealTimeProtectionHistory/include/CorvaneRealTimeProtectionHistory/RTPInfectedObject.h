#pragma once

#include "CorvaneAntiMalwareEngine/ObjectStatus.h"
#include "CorvaneAntiMalwareEngine/ObjectType.h"
#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneAntiMalwareEngine/ThreatType.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"
#include "SF/Archive.h"

#include <cstdint>
#include <string>

namespace CorvaneRealTimeProtectionHistory {

// What the history keeps for the detections of one owner's files: records, and bytes of their texts (see the
// director's AddRecord with the owner), as the table of what each user may make the service keep gives them.
constexpr std::uint64_t RecordsPerOwner =
    CorvaneCommon::BoundOf(CorvaneCommon::UserStore::RealTimeProtectionHistory).records;
constexpr std::uint64_t BytesPerOwner =
    CorvaneCommon::BoundOf(CorvaneCommon::UserStore::RealTimeProtectionHistory).bytes;

// The detail of an on-access detection. A default record reads as a clean file with action None.
struct RTPInfectedObject {
    std::int32_t Id = 0;
    CorvaneAntiMalwareEngine::ObjectType::Enum ObjectType = CorvaneAntiMalwareEngine::ObjectType::File;
    std::wstring ObjectPath;
    // The containers the object was found in, as the scanning engine names them.
    std::wstring ParentContainers;
    std::wstring InnerObject;
    CorvaneAntiMalwareEngine::ObjectStatus::Enum ObjectStatus = CorvaneAntiMalwareEngine::ObjectStatus::Clean;
    CorvaneAntiMalwareEngine::ThreatType::Enum ThreatType = CorvaneAntiMalwareEngine::ThreatType::Virus;
    std::wstring ThreatName;
    CorvaneAntiMalwareEngine::ScanAction::Enum ScanAction = CorvaneAntiMalwareEngine::ScanAction::None;
    // How many detections the record stands for: repeated detections of one path are counted in its one record.
    std::uint64_t Detections = 1;
    // The record counts, without their paths, the detections of new files of one owner past what the history keeps
    // for each owner; its path is empty, its threat, status and action those of the last of them.
    bool Summary = false;
};

// After Id the members travel in the order of their names, not as declared; every peer reads them so. The count and
// the summary mark came later and follow them.
inline void serialize(SF::Archive& ar, RTPInfectedObject& object) {
    // clang-format off
    ar & object.Id & object.InnerObject & object.ObjectPath & object.ObjectStatus & object.ObjectType &
        object.ParentContainers & object.ScanAction & object.ThreatName & object.ThreatType & object.Detections &
        object.Summary;
    // clang-format on
}

}  // namespace CorvaneRealTimeProtectionHistory
