#pragma once

#include "CorvaneAntiMalwareEngine/ObjectStatus.h"
#include "CorvaneAntiMalwareEngine/ObjectType.h"
#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneAntiMalwareEngine/ThreatType.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneScannerHistory/FileIdentity.h"
#include "CorvaneScannerHistory/NotJudgedReason.h"
#include "CorvaneScannerHistory/ScanCoverage.h"
#include "DllHelper/DllObject.h"

#include <cstdint>
#include <string>

namespace CorvaneScannerHistory {

// One detection of a scan report. Every getter reads its column anew; an empty column reads as 0 or empty
// text. When the row or the database is gone, or the statement fails, a getter answers its failure value and
// logs; a setter changes nothing and counts in WriteFailed, with WriteFailure's reason. Nothing is thrown and
// nothing is signalled: a caller that tells a user checks WriteFailed after the setter.
class CORVANE_VISIBLE IInfectedObject : public DllHelper::IDllObject {
  public:
    // 0 when the row could not be created.
    virtual std::uint64_t Id() = 0;

    // Failure value File.
    virtual CorvaneAntiMalwareEngine::ObjectType::Enum ObjectType() = 0;
    virtual void ObjectType(CorvaneAntiMalwareEngine::ObjectType::Enum value) = 0;
    // The texts are kept exactly as given; failure value empty text.
    virtual std::wstring ObjectPath() = 0;
    virtual void ObjectPath(const std::wstring& value) = 0;
    // The engine's text of the containers the object was found in; empty for an object found directly.
    virtual std::wstring ParentContainers() = 0;
    virtual void ParentContainers(const std::wstring& value) = 0;
    // The object's name inside its container; empty for an object found directly.
    virtual std::wstring InnerObject() = 0;
    virtual void InnerObject(const std::wstring& value) = 0;
    // Failure value ScanFailed: a status that cannot be read must never pass for Clean.
    virtual CorvaneAntiMalwareEngine::ObjectStatus::Enum ObjectStatus() = 0;
    virtual void ObjectStatus(CorvaneAntiMalwareEngine::ObjectStatus::Enum value) = 0;
    // Failure value Virus.
    virtual CorvaneAntiMalwareEngine::ThreatType::Enum ThreatType() = 0;
    virtual void ThreatType(CorvaneAntiMalwareEngine::ThreatType::Enum value) = 0;
    virtual std::wstring ThreatName() = 0;
    virtual void ThreatName(const std::wstring& value) = 0;
    // The action the cleaner is to apply. Failure value None.
    virtual CorvaneAntiMalwareEngine::ScanAction::Enum ScanAction() = 0;
    virtual void ScanAction(CorvaneAntiMalwareEngine::ScanAction::Enum value) = 0;
    // The file the scan found the object in, so the cleaner acts on that file and on no other that took its path
    // later. Failure value: an unknown identity.
    virtual FileIdentity Identity() = 0;
    virtual void Identity(const FileIdentity& value) = 0;
    // Why the engine could not judge the object, for one the scan recorded as not scanned in full. Failure value
    // Unknown.
    virtual NotJudgedReason::Enum NotJudged() = 0;
    virtual void NotJudged(NotJudgedReason::Enum value) = 0;
    // Why the action chosen for the detection failed, for one a clean left ScanFailed. Failure value Unknown.
    virtual ActionFailedReason::Enum ActionFailed() = 0;
    virtual void ActionFailed(ActionFailedReason::Enum value) = 0;
    // Whether a write through this object (its creation included) failed since the object was made: the
    // database refused it (a full disk, say) and the detection is not recorded as it was told.
    virtual bool WriteFailed() = 0;
    // Why the first of those writes failed, in the words a user is told ("the service's data disk is full"); empty
    // while none did.
    virtual std::string WriteFailure() = 0;
};

}  // namespace CorvaneScannerHistory
