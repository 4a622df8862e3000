#pragma once

#include "CorvaneAntiMalwareEngine/ObjectStatus.h"
#include "CorvaneAntiMalwareEngine/ObjectType.h"
#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneAntiMalwareEngine/ThreatType.h"
#include "SF/Archive.h"

#include <cstdint>
#include <string>

namespace CorvaneRealTimeProtectionHistory {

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
};

// After Id the members travel in the order of their names, not as declared; every peer reads them so.
inline void serialize(SF::Archive& ar, RTPInfectedObject& object) {
    // clang-format off
    ar & object.Id & object.InnerObject & object.ObjectPath & object.ObjectStatus & object.ObjectType &
        object.ParentContainers & object.ScanAction & object.ThreatName & object.ThreatType;
    // clang-format on
}

}  // namespace CorvaneRealTimeProtectionHistory
