#pragma once

#include "CorvaneAntiMalwareEngine/ObjectStatus.h"
#include "CorvaneAntiMalwareEngine/ObjectType.h"
#include "CorvaneAntiMalwareEngine/ThreatType.h"
#include "FileSystemHelper/Descriptor.h"

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace CorvaneRealTimeProtection {
namespace Detail {

// The owner of a detection whose file could not be looked at.
constexpr std::uint32_t UnknownOwner = 0xFFFFFFFEu;

// A detection waiting to be cleaned: owned by the cleaning queue or by the map of files waiting to be closed.
struct InfectedObject {
    CorvaneAntiMalwareEngine::ObjectType::Enum objectType = CorvaneAntiMalwareEngine::ObjectType::File;
    // The name the opening program used (the event descriptor's own, read back through /proc/self/fd): shown in
    // records and logs, never acted on. A cleaning reaches the file by it only as the file of `device` and `inode`.
    std::wstring path;
    // What the file is, as the scan found it through the event's descriptor: whatever the name leads to later is
    // touched only when it is this file. Not known (false) where the descriptor could not be looked at, and for a
    // boot sector.
    bool identified = false;
    dev_t device = 0;
    ino_t inode = 0;
    // The descriptor's mount was another mount namespace's than the service's (GZFLT_SCAN_ATTRIBUTE_OTHER_NAMESPACE):
    // `path` is the opener's name there.
    bool otherNamespace = false;
    // What the scan found, for the records the module writes of a detection it could not hand to the engine.
    CorvaneAntiMalwareEngine::ObjectStatus::Enum status = CorvaneAntiMalwareEngine::ObjectStatus::Infected;
    CorvaneAntiMalwareEngine::ThreatType::Enum threatType = CorvaneAntiMalwareEngine::ThreatType::Virus;
    std::wstring threatName;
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
