#pragma once

#include "CorvaneAntiMalwareEngine/ObjectType.h"
#include "FileSystemHelper/Descriptor.h"

#include <cstdint>
#include <string>

namespace CorvaneRealTimeProtection {
namespace Detail {

// The owner of a file that could not be looked at.
constexpr std::uint32_t UnknownOwner = 0xFFFFFFFEu;

// A detection waiting to be cleaned: owned by the cleaning queue or by the map of files waiting to be closed.
struct InfectedObject {
    CorvaneAntiMalwareEngine::ObjectType::Enum objectType = CorvaneAntiMalwareEngine::ObjectType::File;
    std::wstring path;
    std::uint32_t engineValue = 0;
    // The user id of the file's owner when it was scanned, whose share of the history the detection counts in;
    // unknown where the file could not be looked at.
    std::uint32_t owner = UnknownOwner;
    // A refused open's file as the scan read it (a duplicate of the event's descriptor, whose reads raise no
    // event), until the file-close callback has checked its signature; not open for other objects.
    FileSystemHelper::Descriptor descriptor;
};

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
