#include "Matcher.h"

#include "StringHelper/StringHelper.h"

#include <sys/socket.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace Firewall {

_FwIp IpOf(const NetfilterSupport::Endpoint& endpoint) {
    if (endpoint.family == AF_INET) {
        uint32_t address = 0;
        std::memcpy(&address, endpoint.address.data(), 4);
        return MakeIpv4(address);
    }
    uint8_t bytes[16];
    std::memcpy(bytes, endpoint.address.data(), 16);
    return MakeIp(bytes);
}

namespace {

bool Contains(const _FwNetwork& network, const _FwIp& ip) {
    const uint32_t prefix = network.prefixLength > 128 ? 128 : network.prefixLength;
    for (uint32_t bit = 0; bit < prefix; ++bit) {
        const uint8_t mask = static_cast<uint8_t>(0x80u >> (bit % 8));
        if ((network.ip.address[bit / 8] & mask) != (ip.address[bit / 8] & mask)) return false;
    }
    return true;
}

bool InRanges(const std::vector<_FwPortRange>& ranges, uint16_t port) {
    if (ranges.empty()) return true;
    for (const _FwPortRange& range : ranges)
        if (port >= range.first && port <= range.last) return true;
    return false;
}

std::string RealPath(const std::u16string& path) {
    const std::string bytes = StringHelper::ToNarrow(StringHelper::FromUtf16(path.c_str()));
    char resolved[PATH_MAX];
    return ::realpath(bytes.c_str(), resolved) ? std::string(resolved) : bytes;
}

bool Matches(const Rule& rule, const std::string& rulePath, const QueuedPacket& packet, const std::string& program) {
    const _FwDirection direction = packet.inbound ? FW_DIRECTION_INBOUND : FW_DIRECTION_OUTBOUND;
    if (rule.direction != FW_DIRECTION_BOTH && rule.direction != direction) return false;
    const bool ipv4 = packet.flow.local.family == AF_INET;
    if (rule.ipVersion == (ipv4 ? FW_IP_VERSION_6 : FW_IP_VERSION_4)) return false;
    if (rule.protocol != FW_PROTOCOL_ANY && rule.protocol != static_cast<uint32_t>(packet.flow.protocol)) return false;
    if (!rule.process.path.empty() && rulePath != program) return false;
    if (!Contains(rule.localNetwork, IpOf(packet.flow.local))) return false;
    if (rule.remoteNetworks.Count() > 0) {
        bool any = false;
        const _FwIp remote = IpOf(packet.flow.remote);
        for (const _FwNetwork& network : rule.remoteNetworks.Elements()) any = any || Contains(network, remote);
        if (!any) return false;
    }
    return InRanges(rule.localPorts.Elements(), packet.flow.local.port) &&
           InRanges(rule.remotePorts.Elements(), packet.flow.remote.port);
}

}  // namespace

Matcher::Matcher(const CoreState& state)
    : defaultAction_(state.settings.defaultAction), monitorProcessChanges_(state.settings.monitorProcessChanges != 0) {
    for (const Rule* rule : state.rules.Elements())
        rules_.push_back({*rule, rule->process.path.empty() ? std::string() : RealPath(rule->process.path)});
}

Matcher::Decision Matcher::Decide(const QueuedPacket& packet, const std::string& program) const {
    for (std::size_t index = 0; index < rules_.size(); ++index) {
        const Entry& entry = rules_[index];
        if (Matches(entry.rule, entry.program, packet, program))
            return {entry.rule.action, true, index, !entry.program.empty()};
    }
    return Unmatched();
}

}  // namespace Firewall
