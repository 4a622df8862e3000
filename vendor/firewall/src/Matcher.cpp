#include "Matcher.h"

#include <sys/socket.h>

#include <algorithm>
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

bool HasPorts(int protocol) {
    return protocol == 6 || protocol == 17 || protocol == 33 || protocol == 132 || protocol == 136;
}

bool SameProgram(const CompiledRule& rule, std::size_t index, const RunningProgram& program,
                 const PathHistory* history) {
    if (rule.program.empty()) return true;
    if (rule.program == program.path) {
        // The file it was started from is the path's too, wherever it goes next.
        if (history && rule.action == FW_ACTION_DENY && program.executable) history->Record(index, *program.executable);
        return true;
    }
    if (rule.action != FW_ACTION_DENY || !program.executable) return false;
    if (rule.executable && rule.executable->SameFile(*program.executable)) return true;
    return history && history->Named(index, *program.executable);
}

bool Matches(const CompiledRule& rule, std::size_t index, const QueuedPacket& packet, const RunningProgram& program,
             const PathHistory* history) {
    if (!(packet.inbound ? rule.inbound : rule.outbound)) return false;
    if (!(packet.flow.local.family == AF_INET ? rule.ipv4 : rule.ipv6)) return false;
    const uint32_t protocol = static_cast<uint32_t>(packet.flow.protocol);
    if (!rule.protocols.empty() &&
        std::find(rule.protocols.begin(), rule.protocols.end(), protocol) == rule.protocols.end())
        return false;
    if (!SameProgram(rule, index, program, history)) return false;
    if (rule.hasLocal && !Contains(rule.local, IpOf(packet.flow.local))) return false;
    if (!rule.remote.empty()) {
        bool any = false;
        const _FwIp remote = IpOf(packet.flow.remote);
        for (const _FwNetwork& network : rule.remote) any = any || Contains(network, remote);
        if (!any) return false;
    }
    if ((!rule.localPorts.empty() || !rule.remotePorts.empty()) && !HasPorts(packet.flow.protocol)) return false;
    return InRanges(rule.localPorts, packet.flow.local.port) && InRanges(rule.remotePorts, packet.flow.remote.port);
}

}  // namespace

Matcher::Matcher(std::vector<CompiledRule> rules, const Settings& settings, bool followPaths, const Matcher* previous)
    : rules_(std::move(rules)),
      defaultAction_(settings.defaultAction),
      monitorProcessChanges_(settings.monitorProcessChanges != 0) {
    if (!followPaths) return;
    history_ = std::make_unique<PathHistory>(rules_);
    if (history_->Empty()) {
        history_.reset();
        return;
    }
    // The new watch is in place first, so a change made meanwhile is read by one watch or the other.
    if (previous && previous->history_) history_->TakeOver(*previous->history_);
}

Matcher::~Matcher() = default;

RunningProgram ProgramOf(pid_t pid, const std::string& linkTarget) {
    RunningProgram program;
    program.path = linkTarget;
    if (pid > 0) program.executable = IdentityOf("/proc/" + std::to_string(pid) + "/exe");
    static const std::string deleted = " (deleted)";
    if (program.executable && program.executable->links == 0 && program.path.size() > deleted.size() &&
        program.path.compare(program.path.size() - deleted.size(), deleted.size(), deleted) == 0)
        program.path.resize(program.path.size() - deleted.size());
    return program;
}

Matcher::Decision Matcher::Decide(const QueuedPacket& packet, const RunningProgram& program) const {
    for (std::size_t index = 0; index < rules_.size(); ++index)
        if (Matches(rules_[index], index, packet, program, history_.get()))
            return {rules_[index].action, true, index, !rules_[index].program.empty()};
    return Unmatched();
}

}  // namespace Firewall
