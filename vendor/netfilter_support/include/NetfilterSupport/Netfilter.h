#pragma once

#include <cstdint>
#include <string>

// What every stand-in that works on the kernel's packet filter (the firewall engine and the HTTP and POP3 proxies)
// shares: whether it may change the packet filter at all, and the mark their connections carry.
namespace NetfilterSupport {

// The socket mark (SO_MARK) the proxies put on the upstream connections they make for their clients. The
// firewall's table accepts such connections: they were judged as their client's connection already, before the
// proxies' redirect. Setting it needs CAP_NET_ADMIN.
constexpr std::uint32_t ProxyUpstreamMark = 0x436F7276u;

// The setting that allows packet-filter work: "on" (the default) or "off". Tests and the demo set it off unless
// they run in a network namespace of their own, so nothing they start changes the host's packet filter.
constexpr const char* SettingName = "CORVANE_NETFILTER";

struct Permission {
    bool allowed = false;
    // Why the packet filter is left alone; empty when allowed.
    std::string reason;
};

// Reads the setting and checks that this process may change the packet filter (CAP_NET_ADMIN in its effective
// set). A value other than "on" and "off" leaves the packet filter alone as well, with the reason.
Permission NetfilterPermission();

// Whether the calling thread holds CAP_NET_ADMIN in its effective set.
bool HasNetAdminCapability();

}  // namespace NetfilterSupport
