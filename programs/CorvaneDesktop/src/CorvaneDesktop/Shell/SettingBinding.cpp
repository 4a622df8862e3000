#include "CorvaneDesktop/Shell/SettingBinding.h"

#include "CorvaneCommon/ScanType.h"
#include "CorvaneServiceKernel/DetectionRules.h"

#include <cstring>

namespace CorvaneDesktop {
namespace Presenter {
namespace Detail {

bool AdministratorNeededFor(const char* who, std::int64_t value, std::int64_t held) {
    if (std::strcmp(who, "AdministratorIf(SwitchesOff)") == 0) return value == 0;
    if (std::strcmp(who, "AdministratorIf(SwitchesOn)") == 0) return value != 0;
    if (std::strcmp(who, "AdministratorIf(LeavesDetections)") == 0)
        return CorvaneServiceKernel::DetectionRules::LeavesDetections(
            static_cast<CorvaneAntiMalwareEngine::ScanAction::Enum>(value));
    if (std::strcmp(who, "AdministratorIf(LowersLevel)") == 0) return value < held;
    // A longer period of scheduled scans and a longer interval of automatic updates both come later.
    if (std::strcmp(who, "AdministratorIf(LengthensPeriod)") == 0 ||
        std::strcmp(who, "AdministratorIf(LengthensInterval)") == 0)
        return value > held;
    // The full scan scans the most, and the type in force takes nothing from what is scanned now.
    if (std::strcmp(who, "AdministratorIf(ScansLess)") == 0)
        return value != CorvaneCommon::ScanType::Full && value != held;
    return false;
}

}  // namespace Detail
}  // namespace Presenter
}  // namespace CorvaneDesktop
