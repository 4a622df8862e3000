#pragma once

#include "CorvaneAntiMalwareEngine/ObjectStatus.h"
#include "CorvaneAntiMalwareEngine/ObjectType.h"
#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneAntiMalwareEngine/ThreatType.h"
#include "SF/Archive.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// One detection of a stored scan. A default record reads as a clean file with action None, not as a virus with
// action Default.
struct ScannerHistoryInfectedObject {
    std::uint64_t Id = 0;
    CorvaneAntiMalwareEngine::ObjectType::Enum ObjectType = CorvaneAntiMalwareEngine::ObjectType::File;
    std::wstring ObjectPath;
    // For an object the engine could not judge, why, by the name of the scan history's reason ("TooLarge",
    // "TooDeep", "TooManyObjects", "TooLong", "Unreadable", "PasswordProtected"); empty otherwise and for objects
    // recorded before the reason was kept. For a detection whose chosen action failed, why, by the name of the
    // scan history's reason ("NotPermitted", "Gone", "Changed", "NotOpened", "EngineFailed"). For a detection moved
    // to the quarantine whose path leads to a file again, "Restored": only a restore puts one there. Peers that read
    // no text here lose nothing: the record keeps its shape.
    std::wstring ExtraText;
    CorvaneAntiMalwareEngine::ObjectStatus::Enum ObjectStatus = CorvaneAntiMalwareEngine::ObjectStatus::Clean;
    CorvaneAntiMalwareEngine::ThreatType::Enum ThreatType = CorvaneAntiMalwareEngine::ThreatType::Virus;
    std::wstring ThreatName;
    CorvaneAntiMalwareEngine::ScanAction::Enum ScanAction = CorvaneAntiMalwareEngine::ScanAction::None;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Id & ObjectType & ObjectPath & ExtraText & ObjectStatus & ThreatType & ThreatName & ScanAction;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
