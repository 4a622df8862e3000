/*
 * Builds the address, network and port records that rules are made of, and turns one observed
 * connection into a rule. IPv4 and IPv6 share one 16-byte address field, so making, testing and
 * printing an IPv4 address all rely on the same 12-byte prefix. Each record starts zeroed and then
 * gets its own size.
 */
#include "Objects.h"

#include <arpa/inet.h>

#include <cstring>

namespace Firewall {

namespace {

const uint8_t MappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

_FwNetwork HostNetwork(const _FwIp& ip) {
    _FwNetwork network{};
    network.size = sizeof(_FwNetwork);
    network.ip = ip;
    // Counted over the whole 16-byte form, so a single IPv4 host has 128 here too, not 32.
    network.prefixLength = 128;
    return network;
}

_FwPortRange OnePort(uint16_t port) {
    _FwPortRange range{};
    range.size = sizeof(_FwPortRange);
    range.first = port;
    range.last = port;
    return range;
}

}  // namespace

_FwNetwork AnyNetwork() {
    _FwNetwork network{};
    network.size = sizeof(_FwNetwork);
    network.ip.size = sizeof(_FwIp);
    network.prefixLength = 0;
    return network;
}

_FwIp MakeIp(const uint8_t (&bytes)[16]) {
    _FwIp ip{};
    ip.size = sizeof(_FwIp);
    std::memcpy(ip.address, bytes, sizeof(ip.address));
    return ip;
}

_FwIp MakeIpv4(uint32_t networkOrderAddress) {
    _FwIp ip{};
    ip.size = sizeof(_FwIp);
    std::memcpy(ip.address, MappedPrefix, sizeof(MappedPrefix));
    std::memcpy(ip.address + 12, &networkOrderAddress, 4);
    return ip;
}

bool IsIpv4Mapped(const _FwIp& ip) { return std::memcmp(ip.address, MappedPrefix, sizeof(MappedPrefix)) == 0; }

bool IsZeroIp(const _FwIp& ip) {
    static const uint8_t zero[16] = {};
    if (std::memcmp(ip.address, zero, sizeof(zero)) == 0) return true;
    return IsIpv4Mapped(ip) && std::memcmp(ip.address + 12, zero, 4) == 0;
}

std::string IpText(const _FwIp& ip) {
    char text[INET6_ADDRSTRLEN] = {};
    if (IsIpv4Mapped(ip))
        ::inet_ntop(AF_INET, ip.address + 12, text, sizeof(text));
    else
        ::inet_ntop(AF_INET6, ip.address, text, sizeof(text));
    return text;
}

std::unique_ptr<Rule> RuleFromTraffic(_FwAction action, uint32_t scope, const FwTrafficInfo& traffic) {
    if (scope != FW_RULE_SCOPE_PROTOCOL_AND_REMOTE_PORT && scope != FW_RULE_SCOPE_PROGRAM &&
        scope != FW_RULE_SCOPE_FLOW)
        return nullptr;
    auto rule = std::make_unique<Rule>();
    rule->action = action;
    rule->direction = traffic.direction;
    rule->process.path = traffic.programPath;
    // Each scope keeps the narrower conditions for the next: program, then protocol and remote
    // port, then addresses and local port.
    if (scope == FW_RULE_SCOPE_PROGRAM) return rule;
    rule->protocol = traffic.protocol;
    // A port of 0 adds no range, so the list stays empty instead of holding 0-0.
    if (traffic.remotePort != 0) rule->remotePorts.Add(OnePort(traffic.remotePort));
    if (scope == FW_RULE_SCOPE_PROTOCOL_AND_REMOTE_PORT) return rule;
    rule->ipVersion = traffic.ipVersion;
    rule->localNetwork = HostNetwork(traffic.localAddress);
    rule->remoteNetworks.Add(HostNetwork(traffic.remoteAddress));
    if (traffic.localPort != 0) rule->localPorts.Add(OnePort(traffic.localPort));
    return rule;
}

}  // namespace Firewall
