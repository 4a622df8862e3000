#include "CorvaneDesktop/Shell/SettingBinding.h"

#include <cstring>

namespace CorvaneDesktop {
namespace Presenter {
namespace Detail {

bool AdministratorNeededFor(const char* who, std::int64_t value) {
    if (std::strcmp(who, "AdministratorIf(SwitchesOff)") == 0) return value == 0;
    if (std::strcmp(who, "AdministratorIf(SwitchesOn)") == 0) return value != 0;
    return false;
}

}  // namespace Detail
}  // namespace Presenter
}  // namespace CorvaneDesktop
