/*
 * Decides whether the process may touch the packet filter: the environment setting is judged
 * first, and the capability is asked of the kernel only when the setting allows the work.
 */
#include "NetfilterSupport/Netfilter.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

namespace NetfilterSupport {

bool HasNetAdminCapability() {
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    // Version 3 of the capability call fills two 32-bit words per set, so a single struct here
    // would be overrun.
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    const unsigned bit = CAP_NET_ADMIN;
    // CAP_NET_ADMIN is 12, so this tests word 0 with the mask 1 << 12, that is 0x1000.
    return (data[bit / 32].effective & (1u << (bit % 32))) != 0;
}

Permission NetfilterPermission() {
    Permission permission;
    const char* value = std::getenv(SettingName);
    // An empty value counts as unset, hence "on".
    const std::string setting = value && *value ? value : "on";
    if (setting == "off") {
        permission.reason = std::string(SettingName) + " is off: the packet filter is left alone";
        return permission;
    }
    if (setting != "on") {
        permission.reason = std::string(SettingName) + " has the unknown value \"" + setting +
                            "\" (on or off): the packet filter is left alone";
        return permission;
    }
    if (!HasNetAdminCapability()) {
        permission.reason = "no right to change the packet filter (CAP_NET_ADMIN): the packet filter is left alone";
        return permission;
    }
    permission.allowed = true;
    return permission;
}

}  // namespace NetfilterSupport
