#include "SystemProtectionImpl.h"

#include "CorvaneSystemSecurity/IWindowsDefender.h"
#include "CorvaneSystemSecurity/IWindowsFirewall.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

namespace CorvaneSystemSecurity {
namespace Detail {

template <class Interface>
void SystemProtectionImpl<Interface>::Record(const std::string& name, bool enable) {
    const RecordedState::StateFile state(L"CorvaneSystemSecurity", "SystemSecurity.json");
    state.Update([&](nlohmann::json& document) { document[name]["Enabled"] = enable; });
    CORVANE_LOG(L"CorvaneSystemSecurity", Logger::LevelInfo,
                StringHelper::ToWide(name) << L" enabled=" << enable << L" recorded");
}

template class SystemProtectionImpl<IWindowsDefender>;
template class SystemProtectionImpl<IWindowsFirewall>;

}  // namespace Detail
}  // namespace CorvaneSystemSecurity
