#include "CorvaneDesktop/Shell/SettingBinding.h"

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
    if (std::strcmp(who, "AdministratorIf(LengthensInterval)") == 0) return value > held;
    return false;
}

}  // namespace Detail
}  // namespace Presenter
}  // namespace CorvaneDesktop
