#pragma once

#include <cstdint>

namespace CorvaneServiceKernel {

// The kind of a notification of the kernel's notification center. The center stores the numbers in its
// database, so they are never renumbered; 6 and 7 stay taken although no notification uses them.
struct NotificationType {
    enum Enum : std::int32_t {
        SoftwareUpdateAvailable = 0,
        NoDefinitions = 1,
        DefinitionsOutOfDate = 2,
        AutomaticDefinitionsUpdateDisabled = 3,
        RealTimeProtectionDisabled = 4,
        EmailProtectionDisabled = 5,
        SystemScanOld = 8,
        Promo = 9,
        ThreatsBlocked = 10,
        Notice = 11,
        SpecialOffer = 12,
        // The scan engine judges nothing (its processes ended and could not be started again): protection is down
        // until it runs again. Not a user's to ignore, postpone or dismiss.
        ScanEngineFailed = 13,
    };
};

}  // namespace CorvaneServiceKernel
