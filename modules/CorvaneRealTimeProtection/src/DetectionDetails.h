#pragma once

#include "CorvaneAntiMalwareEngine/IObjectDetails.h"
#include "InfectedObject.h"

#include <cstdint>
#include <string>

namespace CorvaneRealTimeProtection {
namespace Detail {

// A detection as the module itself reports it to the history, where it never came as far as the engine's cleaning
// scan: the file's name and the scan's finding, the status the detection was left in and the engine's flags that
// say why (the file changed under its name, the action failed).
class DetectionDetails : public CorvaneAntiMalwareEngine::IObjectDetails {
  public:
    DetectionDetails(const InfectedObject& object, std::wstring path,
                     CorvaneAntiMalwareEngine::ObjectStatus::Enum status, std::int32_t scanStatusFlags);

    CorvaneAntiMalwareEngine::ObjectType::Enum ObjectType() const override { return objectType_; }
    const std::wstring& ObjectPath() const override { return path_; }
    const std::wstring& ParentContainers() const override { return none_; }
    const std::wstring& InnerObject() const override { return none_; }
    std::int32_t ObjectFlags() const override { return 0; }
    std::int32_t ArchiveFlags() const override { return 0; }
    CorvaneAntiMalwareEngine::ObjectStatus::Enum ObjectStatus() const override { return status_; }
    std::int32_t ScanStatusFlags() const override { return scanStatusFlags_; }
    CorvaneAntiMalwareEngine::ThreatType::Enum ThreatType() const override { return threatType_; }
    std::int32_t Pid() const override { return 0; }
    std::int32_t RegKey() const override { return 0; }
    const std::wstring& ThreatName() const override { return threatName_; }
    const std::wstring& SystemObjectParentContainers() const override { return none_; }
    const std::wstring& SystemObjectInnerObject() const override { return none_; }
    const std::wstring& TempPath() const override { return none_; }
    std::int32_t DepthLevel() const override { return 0; }

  private:
    const CorvaneAntiMalwareEngine::ObjectType::Enum objectType_;
    const std::wstring path_;
    const CorvaneAntiMalwareEngine::ObjectStatus::Enum status_;
    const std::int32_t scanStatusFlags_;
    const CorvaneAntiMalwareEngine::ThreatType::Enum threatType_;
    const std::wstring threatName_;
    const std::wstring none_;
};

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
