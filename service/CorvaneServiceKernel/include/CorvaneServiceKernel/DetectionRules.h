#pragma once

#include "CorvaneAntiMalwareEngine/ScanAction.h"

namespace CorvaneServiceKernel {

// Which actions on a detection leave the detected file where it is: only moving it into the quarantine and deleting
// it take it away with this engine; with any other (disinfection included, which the engine cannot do) a detection
// stays, refused at every open. Choosing such an action for real-time protection is an administrator's (its
// ScanAction row, AdministratorIf(LeavesDetections)); the kernel's guard and the programs' pages both read this, so a
// page offers only the actions the service would let its user choose.
struct DetectionRules {
    static bool LeavesDetections(CorvaneAntiMalwareEngine::ScanAction::Enum action) {
        using Action = CorvaneAntiMalwareEngine::ScanAction;
        return action != Action::QuarMove && action != Action::Delete;
    }
};

}  // namespace CorvaneServiceKernel
