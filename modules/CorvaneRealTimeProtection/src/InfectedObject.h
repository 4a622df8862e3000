#pragma once

#include "CorvaneAntiMalwareEngine/ObjectType.h"

#include <cstdint>
#include <string>

namespace CorvaneRealTimeProtection {
namespace Detail {

// A detection waiting to be cleaned: owned by the cleaning queue or by the map of files waiting to be closed.
struct InfectedObject {
    CorvaneAntiMalwareEngine::ObjectType::Enum objectType = CorvaneAntiMalwareEngine::ObjectType::File;
    std::wstring path;
    std::uint32_t engineValue = 0;
};

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
