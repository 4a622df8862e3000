/*
 * Copies the type and threat name out of the detection, so the report does not depend on that
 * object afterwards; the path is the caller's, not object.path.
 */
#include "DetectionDetails.h"

#include <utility>

namespace CorvaneRealTimeProtection {
namespace Detail {

DetectionDetails::DetectionDetails(const InfectedObject& object, std::wstring path,
                                   CorvaneAntiMalwareEngine::ObjectStatus::Enum status, std::int32_t scanStatusFlags)
    : objectType_(object.objectType),
      path_(std::move(path)),
      status_(status),
      scanStatusFlags_(scanStatusFlags),
      threatType_(object.threatType),
      threatName_(object.threatName) {}

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
