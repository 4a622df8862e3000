#include "CorvaneSystemSecurity/IWindowsDefender.h"
#include "CorvaneSystemSecurity/IWindowsFirewall.h"
#include "SystemProtectionImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneSystemSecurity::IWindowsDefender> CreateWindowsDefender() {
    return DllHelper::Create<
        CorvaneSystemSecurity::Detail::SystemProtectionImpl<CorvaneSystemSecurity::IWindowsDefender>>(
        "WindowsDefender");
}

CORVANE_EXPORT boost::intrusive_ptr<CorvaneSystemSecurity::IWindowsFirewall> CreateWindowsFirewall() {
    return DllHelper::Create<
        CorvaneSystemSecurity::Detail::SystemProtectionImpl<CorvaneSystemSecurity::IWindowsFirewall>>(
        "WindowsFirewall");
}
