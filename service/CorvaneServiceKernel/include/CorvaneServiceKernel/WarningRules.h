#pragma once

#include "CorvaneServiceKernel/NotificationAction.h"
#include "CorvaneServiceKernel/NotificationType.h"

namespace CorvaneServiceKernel {

// Which notifications warn that the computer's protection is down, and which of their actions hide such a warning:
// hiding one is an administrator's (the notification center's Action row, AdministratorIf(HidesProtectionDown)), for
// every user reads the same machine-wide answers. The kernel's guard and the programs' pages both read these, so a
// page offers to hide only what the service would let its user hide.
struct WarningRules {
    static bool ReportsProtectionDown(NotificationType::Enum type) {
        switch (type) {
            case NotificationType::NoDefinitions:
            case NotificationType::DefinitionsOutOfDate:
            case NotificationType::AutomaticDefinitionsUpdateDisabled:
            case NotificationType::RealTimeProtectionDisabled:
            case NotificationType::EmailProtectionDisabled:
            case NotificationType::SystemScanOld:
                return true;
            default:
                return false;
        }
    }
    static bool Hides(NotificationAction::Enum action) {
        return action == NotificationAction::Postponed || action == NotificationAction::Ignored ||
               action == NotificationAction::Dismissed;
    }
};

}  // namespace CorvaneServiceKernel
