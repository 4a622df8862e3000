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

// Why real-time protection did not clean a detection, where it never came as far as the engine's action.
struct NotCleaned {
    enum Enum : std::int32_t {
        // It came to the engine's action: ObjectStatus and ScanAction tell what became of it.
        No = 0,
        // Under its name the service found no longer the file that was detected (moved, replaced, a name from
        // another mount namespace that names another file here), or the file's owner may not reach it there:
        // nothing was done to whatever the name leads to.
        Changed = 1,
        // The cleaning queue held all it keeps for the detections of its owner's files: those files stay refused
        // at every open, neither moved nor recorded one by one. The record counts them (Detections), without a
        // path.
        QueueFull = 2,
    };
};

// What real-time protection tells the history of a detection beside the engine's report of it.
struct DetectionNote {
    // The program that opened the file ran in another mount namespace than the service: the path is that program's
    // name for the file, in its own namespace, and names another file, or none, in the service's.
    bool otherNamespace = false;
    NotCleaned::Enum notCleaned = NotCleaned::No;
    // How many detections the note stands for (refusals of a full queue are told together).
    std::uint64_t count = 1;
};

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
    // Why the detection was not cleaned, where it did not come as far as the engine's action.
    NotCleaned::Enum NotCleanedReason = NotCleaned::No;
    // The opening program ran in another mount namespace than the service: ObjectPath is its own name for the file
    // there, shown as it used it; the record is its file owner's.
    bool OtherNamespace = false;
};

// After Id the members travel in the order of their names, not as declared; every peer reads them so. The count,
// the summary mark, the reason it was not cleaned and the namespace mark came later and follow them.
inline void serialize(SF::Archive& ar, RTPInfectedObject& object) {
    // clang-format off
    ar & object.Id & object.InnerObject & object.ObjectPath & object.ObjectStatus & object.ObjectType &
        object.ParentContainers & object.ScanAction & object.ThreatName & object.ThreatType & object.Detections &
        object.Summary & object.NotCleanedReason & object.OtherNamespace;
    // clang-format on
}

}  // namespace CorvaneRealTimeProtectionHistory
