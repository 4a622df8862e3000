/*
 * Turns the engine's settings, adapter profiles and rules into the nft input that replaces its
 * table. CompileTable checks the table name and runs a Compiler, which checks the whole state
 * first, collects one list of rule lines per direction and then writes the chains. A state the
 * table cannot express throws Refused from wherever it is found, and the two public compile
 * functions turn that into a refusal text. CheckedRules is the shared step, so CompileRules hands
 * out the same rules the table is built from. When NeedsQueue holds, the collected lines are left
 * out and new connections jump to the queue chains.
 */
#include "TableCompiler.h"

#include "NetfilterSupport/Netfilter.h"
#include "PacketQueue.h"
#include "StringHelper/StringHelper.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace Firewall {

namespace {

// A state the table cannot express.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Decides whether a name may stand between quotes in the input. A quote would end the string
// early, and a trailing '*' would make nft match every interface with that beginning.
bool IsPlainName(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

enum class Side { Inbound, Outbound };

std::string DenyChain(Side side) { return side == Side::Inbound ? "deny_inbound" : "deny_outbound"; }

// "eth0.5" is matched by name. A name with a space falls back to the index, which belongs to the
// present interface only: one created again gets a new index and needs a new table.
std::string InterfaceMatch(const Adapter& adapter, Side side) {
    const char* byName = side == Side::Inbound ? "iifname" : "oifname";
    const char* byIndex = side == Side::Inbound ? "meta iif" : "meta oif";
    if (IsPlainName(adapter.name)) return std::string(byName) + " \"" + adapter.name + "\"";
    return std::string(byIndex) + " " + std::to_string(adapter.index);
}

// The jump never comes back, because the deny chain ends in a reject for everything. Report would
// also become a jump here, but a state with a report rule uses the queue and its rule lines are
// not written.
std::string Verdict(_FwAction action, Side side) {
    return action == FW_ACTION_ALLOW ? "accept" : "jump " + DenyChain(side);
}

// Zones leave reportAllowed off, so report is refused there with its own message before the test
// for unknown values, which lets it through.
void CheckAction(_FwAction action, const std::string& what, bool reportAllowed = false) {
    if (action == FW_ACTION_REPORT && !reportAllowed)
        throw Refused(what + " has the action report, which only rules and the default action may have");
    if (action != FW_ACTION_ALLOW && action != FW_ACTION_DENY && action != FW_ACTION_REPORT)
        throw Refused(what + " has the unknown action " + std::to_string(action));
}

// Only the prefix counts, whatever the address. An IPv4-mapped network with prefix 96 is not
// "any": it means all of IPv4 and still leaves IPv6 out.
bool IsAnyNetwork(const _FwNetwork& network) { return network.prefixLength == 0; }

// The network as an address with its host bits cleared and its prefix, in the family it belongs to.
struct NetworkText {
    bool ipv4 = false;
    std::string text;
};

// Prefixes count over all 128 bits, for IPv4 too. Callers also use this as a check and drop the
// text, since it is where an overlong prefix is refused.
NetworkText NetworkOf(const _FwNetwork& network, const std::string& what) {
    if (network.prefixLength > 128)
        throw Refused(what + " has the prefix length " + std::to_string(network.prefixLength) + ", above 128");
    _FwIp ip = network.ip;
    const uint32_t prefix = network.prefixLength;
    // Bit 0 is the highest bit of byte 0. With prefix 20 the loop starts at bit 20, which is mask
    // 0x08 of byte 2, so that byte keeps its upper four bits and the later bytes become 0.
    for (uint32_t bit = prefix; bit < 128; ++bit) ip.address[bit / 8] &= static_cast<uint8_t>(~(0x80u >> (bit % 8)));
    NetworkText result;
    // The first 96 bits are the mapping itself, so a mapped prefix of 120 is written as /24 and
    // 128 as /32.
    if (IsIpv4Mapped(ip) && prefix >= 96) {
        result.ipv4 = true;
        result.text = IpText(ip) + "/" + std::to_string(prefix - 96);
    } else {
        // An IPv4-mapped address with a shorter prefix stays an IPv6 network, which IPv4 traffic never matches.
        char text[64] = {};
        const _FwIp copy = ip;
        std::string address;
        if (IsIpv4Mapped(copy)) {
            // Written as IPv6 so the family is not taken from the dotted form.
            std::ostringstream hex;
            hex << "::ffff:" << std::hex << ((copy.address[12] << 8) | copy.address[13]) << ':'
                << ((copy.address[14] << 8) | copy.address[15]);
            address = hex.str();
        } else {
            address = IpText(copy);
        }
        std::snprintf(text, sizeof(text), "%s/%u", address.c_str(), prefix);
        result.text = text;
    }
    return result;
}

std::string AddressMatch(const NetworkText& network, const char* field) {
    return std::string(network.ipv4 ? "ip " : "ip6 ") + field + " " + network.text;
}

bool ProtocolHasPorts(uint32_t protocol) {
    // TCP, UDP, DCCP, SCTP, UDP-Lite: the protocols whose header starts with the two ports.
    return protocol == 6 || protocol == 17 || protocol == 33 || protocol == 132 || protocol == 136;
}

// One compiled rule line before it is written: consecutive lines that differ only in their remote address (and
// remote port) and share their verdict are written as one set lookup, which the kernel decides in one step
// rather than one rule after the other.
struct RuleLine {
    // Each clause brings its own leading space. Text starts a line with three spaces, so the
    // indent comes out as four even when the head is empty.
    std::string head;  // what comes before the remote address: family, protocol, local address
    bool ipv4 = true;
    const char* remoteField = "daddr";
    // Empty means any address, and no address clause is written.
    std::vector<std::string> remote;
    bool remoteIsHost = false;
    std::string localPorts;  // the whole clause, or empty
    const char* remotePortField = "dport";
    std::vector<std::string> remotePorts;  // the elements
    bool remotePortIsSingle = false;
    std::string verdict;

    std::string Family() const { return ipv4 ? "ip " : "ip6 "; }

    // An outbound TCP rule for IPv4 network N and port 443 comes out as "meta nfproto ipv4 meta
    // l4proto 6 ip daddr { N } th dport { 443 } accept".
    std::string Text() const {
        std::string line = "   " + head;
        if (!remote.empty()) line += " " + Family() + remoteField + " " + Set(remote);
        line += localPorts;
        if (!remotePorts.empty()) line += std::string(" th ") + remotePortField + " " + Set(remotePorts);
        return line + " " + verdict + "\n";
    }

    static std::string Set(const std::vector<std::string>& elements) {
        std::string set;
        for (const std::string& element : elements) set += (set.empty() ? "" : ", ") + element;
        return "{ " + set + " }";
    }

    // Whether this line and the other may become one lookup.
    bool MergesWith(const RuleLine& other) const {
        // Equal verdicts make the order within a run irrelevant. Ports join only as one host with
        // one port on both sides, because each element then is a plain pair of address and port.
        // Lines with several addresses, or with none, stay on their own.
        return head == other.head && ipv4 == other.ipv4 && localPorts == other.localPorts && verdict == other.verdict &&
               remote.size() == 1 && other.remote.size() == 1 && remoteField == other.remoteField &&
               remotePorts.size() == other.remotePorts.size() &&
               (remotePorts.empty() || (remotePorts.size() == 1 && remoteIsHost && other.remoteIsHost &&
                                        remotePortIsSingle && other.remotePortIsSingle));
    }
};

// Writes the lines, merging runs of lines that MergesWith allows.
std::string WriteLines(const std::vector<RuleLine>& lines) {
    std::string text;
    // Only neighbours are merged. Pulling a line past one with another verdict would change which
    // of them matches a packet first.
    for (std::size_t first = 0; first < lines.size();) {
        std::size_t end = first + 1;
        while (end < lines.size() && lines[first].MergesWith(lines[end])) ++end;
        if (end - first == 1) {
            text += lines[first].Text();
        } else {
            // All but the address and port is taken from the first line, as MergesWith found the
            // rest equal. Host A with port 80 and host B with port 443 become "ip daddr . th dport
            // { A/32 . 80, B/32 . 443 }".
            const RuleLine& line = lines[first];
            std::vector<std::string> elements;
            for (std::size_t index = first; index < end; ++index)
                elements.push_back(line.remotePorts.empty()
                                       ? lines[index].remote[0]
                                       : lines[index].remote[0] + " . " + lines[index].remotePorts[0]);
            text += "   " + line.head + " " + line.Family() + line.remoteField +
                    (line.remotePorts.empty() ? std::string() : std::string(" . th ") + line.remotePortField) + " " +
                    RuleLine::Set(elements) + line.localPorts + " " + line.verdict + "\n";
        }
        first = end;
    }
    return text;
}

// Equal bounds pass and mean a single port.
void CheckPortRanges(const std::vector<_FwPortRange>& ranges, const std::string& what) {
    for (const _FwPortRange& range : ranges)
        if (range.first > range.last)
            throw Refused(what + " has the port range " + std::to_string(range.first) + "-" +
                          std::to_string(range.last) + ", whose lower bound is above its upper bound");
}

// 80 to 80 gives "80", and 1000 to 2000 gives "1000-2000".
std::string PortElement(const _FwPortRange& range) {
    std::string element = std::to_string(range.first);
    if (range.last != range.first) element += "-" + std::to_string(range.last);
    return element;
}

// Clears the host bits as NetworkOf does but keeps the binary form, with the prefix still counted
// over 128 bits. Callers run NetworkOf first, so the prefix is known to be at most 128.
_FwNetwork Masked(const _FwNetwork& network) {
    _FwNetwork masked = network;
    for (uint32_t bit = network.prefixLength; bit < 128; ++bit)
        masked.ip.address[bit / 8] &= static_cast<uint8_t>(~(0x80u >> (bit % 8)));
    return masked;
}

// When the path cannot be resolved, for example because the file is missing, the given path is
// kept. An empty result would turn the rule into one for any program.
std::string RealPath(const std::u16string& path) {
    const std::string bytes = StringHelper::ToNarrow(StringHelper::FromUtf16(path.c_str()));
    char resolved[PATH_MAX];
    return ::realpath(bytes.c_str(), resolved) ? std::string(resolved) : bytes;
}

}  // namespace

std::optional<ExecutableIdentity> IdentityOf(const std::string& path) {
    struct stat status {};
    // A missing path, a directory or a device has no identity. stat follows links, so the target
    // is what gets described.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    ExecutableIdentity identity;
    identity.device = static_cast<int64_t>(status.st_dev);
    identity.inode = static_cast<int64_t>(status.st_ino);
    identity.size = static_cast<int64_t>(status.st_size);
    // The seconds are widened before the multiplication, so it runs in 64 bits whatever the size
    // of time_t. 5 s and 250 ns give 5000000250.
    identity.modified = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    identity.links = static_cast<int64_t>(status.st_nlink);
    return identity;
}

namespace {

// Checks one rule and spells out what it leaves implicit. `what` names the rule in the refusal,
// and the first problem found ends the check.
CompiledRule CheckedRule(const Rule& rule, const std::string& what) {
    CheckAction(rule.action, what, true);
    if (rule.direction < FW_DIRECTION_INBOUND || rule.direction > FW_DIRECTION_BOTH)
        throw Refused(what + " has the unknown direction " + std::to_string(rule.direction));
    if (rule.ipVersion < FW_IP_VERSION_4 || rule.ipVersion > FW_IP_VERSION_BOTH)
        throw Refused(what + " has the unknown IP version " + std::to_string(rule.ipVersion));
    // Ports with any protocol pass here and are narrowed below. Ports with a protocol such as ICMP
    // (1) are refused, since a port match would read other header bytes as ports.
    const bool ports = rule.localPorts.Count() > 0 || rule.remotePorts.Count() > 0;
    if (ports && rule.protocol != FW_PROTOCOL_ANY && !ProtocolHasPorts(rule.protocol))
        throw Refused(what + " has ports for the protocol " + std::to_string(rule.protocol) + ", which has none");
    CompiledRule compiled;
    compiled.action = rule.action;
    compiled.inbound = rule.direction != FW_DIRECTION_OUTBOUND;
    compiled.outbound = rule.direction != FW_DIRECTION_INBOUND;
    // Ports without a protocol mean TCP and UDP. With neither, the list stays empty, which stands
    // for any protocol.
    if (rule.protocol != FW_PROTOCOL_ANY)
        compiled.protocols = {rule.protocol};
    else if (ports)
        compiled.protocols = {6, 17};
    CheckPortRanges(rule.localPorts.Elements(), what);
    CheckPortRanges(rule.remotePorts.Elements(), what);
    compiled.localPorts = rule.localPorts.Elements();
    compiled.remotePorts = rule.remotePorts.Elements();
    compiled.hasLocal = !IsAnyNetwork(rule.localNetwork);
    bool localIpv4 = false;
    if (compiled.hasLocal) {
        // This call comes before Masked because it also refuses a prefix above 128.
        localIpv4 = NetworkOf(rule.localNetwork, what).ipv4;
        compiled.local = Masked(rule.localNetwork);
    }
    for (const _FwNetwork& network : rule.remoteNetworks.Elements()) {
        if (IsAnyNetwork(network)) continue;
        // Called for its refusal only; the text is made again when the rule is written.
        NetworkOf(network, what);
        compiled.remote.push_back(Masked(network));
    }
    // Families the rule can match: its IP version, narrowed by its local address.
    compiled.ipv4 = rule.ipVersion != FW_IP_VERSION_6;
    compiled.ipv6 = rule.ipVersion != FW_IP_VERSION_4;
    // The conditional picks the flag to clear: an IPv4 local network switches IPv6 off, and an
    // IPv6 one switches IPv4 off. A rule for IP version 6 with an IPv4 local network ends with
    // neither and is refused below. Remote networks do not narrow the flags; WriteRule skips a
    // family they leave empty.
    if (compiled.hasLocal) (localIpv4 ? compiled.ipv6 : compiled.ipv4) = false;
    if (!compiled.ipv4 && !compiled.ipv6)
        throw Refused(what + " has a local address of another IP version than the rule's");
    if (!rule.process.path.empty()) {
        // Links are resolved once, here. If the path later leads to another file, the rule keeps
        // the old path and identity until it is compiled again.
        compiled.program = RealPath(rule.process.path);
        compiled.executable = IdentityOf(compiled.program);
    }
    return compiled;
}

// Rules are numbered from 0 in refusals, because the number is the count of rules already
// accepted. One refused rule drops the whole list.
std::vector<CompiledRule> CheckedRules(const CoreState& state) {
    std::vector<CompiledRule> rules;
    for (const Rule* rule : state.rules.Elements())
        rules.push_back(CheckedRule(*rule, "rule " + std::to_string(rules.size())));
    return rules;
}

// Serves a single Compile call: the line lists are only appended to, so a second call would write
// the rules twice. It holds references, so the state and the adapters must outlive it.
class Compiler {
  public:
    Compiler(const CoreState& state, const std::vector<Adapter>& adapters) : state_(state), adapters_(adapters) {}

    std::string Compile(const std::string& table) {
        CheckSettings();
        for (const Profile* profile : state_.profiles.Elements()) CheckProfile(*profile);
        for (const CompiledRule& rule : CheckedRules(state_)) WriteRule(rule);

        std::ostringstream out;
        // The add lets the delete succeed on the first load, when there is no table yet.
        out << "add table inet " << table << "\n";
        out << "delete table inet " << table << "\n";
        out << "table inet " << table << " {\n";
        const bool scans = state_.settings.blockPortScans != 0;
        // scan_rate_ holds a rate limiter per source and scanners_ the blocked sources, one pair
        // per family because a set has one address type. They are declared only when the chain
        // below uses them.
        if (scans) {
            for (const char* family : {"ipv4", "ipv6"}) {
                for (const char* set : {"scan_rate_", "scanners_"})
                    out << "  set " << set << family << " { type " << family
                        << "_addr; size 65535; flags dynamic,timeout; timeout " << PortScanBlockSeconds << "s; }\n";
            }
        }
        DenyChainText(out, Side::Inbound);
        DenyChainText(out, Side::Outbound);
        const bool queue = NeedsQueue(state_);
        // The queue rule goes in at each chain's head: in the same input on the native road, right after it on the
        // xtables road. Until it is there a new connection is dropped, not given the default action: its sender
        // tries again (TCP in a second) and by then the reader decides it. The counter tells how many waited so.
        if (queue)
            for (const char* chain : {QueueChainInbound, QueueChainOutbound})
                out << "  chain " << chain << " {\n    counter drop\n  }\n";

        out << "  chain input {\n    type filter hook input priority 0; policy accept;\n";
        CommonHead(out, Side::Inbound);
        // The marks are looked at before the jump to the queue, otherwise a packet of a flow
        // already decided would be queued again.
        if (queue) FlowMarks(out, Side::Inbound);
        // These lines stand ahead of the profiles, so a zone that allows a source does not exempt
        // it. The three flag patterns do not occur in ordinary TCP: an orderly close carries ack
        // along with fin. The drops are silent, unlike a jump to the deny chain.
        if (scans) {
            out << "    tcp flags & (fin|syn|rst|psh|ack|urg) == 0x0 drop\n";
            out << "    tcp flags & (fin|syn|rst|psh|ack|urg) == fin|psh|urg drop\n";
            out << "    tcp flags & (fin|syn|rst|psh|ack|urg) == fin drop\n";
            out << "    ip saddr @scanners_ipv4 drop\n    ip6 saddr @scanners_ipv6 drop\n";
            // The limiter matches only above the rate. A source that opens 50 connections at once
            // gets about 40 past this line; the next one enters it in scanners_ and is dropped.
            // The drop above then catches its new connections for 60 seconds, while established
            // ones were accepted earlier.
            for (const auto& family : {std::make_pair("ipv4", "ip"), std::make_pair("ipv6", "ip6")})
                out << "    ct state new update @scan_rate_" << family.first << " { " << family.second
                    << " saddr limit rate over " << PortScanRatePerSecond << "/second burst " << PortScanBurst
                    << " packets } add @scanners_" << family.first << " { " << family.second << " saddr } drop\n";
        }
        Profiles(out, Side::Inbound);
        RulesAndDefault(out, Side::Inbound, queue);
        out << "  }\n";

        // Ahead of the proxies' redirect (-100): a connection is judged with its original destination.
        out << "  chain output {\n    type filter hook output priority -150; policy accept;\n";
        CommonHead(out, Side::Outbound);
        // Packets with this mark leave before any profile, rule or queue is asked, so it has to
        // stay above those lines.
        out << "    meta mark " << NetfilterSupport::ProxyUpstreamMark << " accept\n";
        if (queue) FlowMarks(out, Side::Outbound);
        Profiles(out, Side::Outbound);
        RulesAndDefault(out, Side::Outbound, queue);
        out << "  }\n";

        // Forwarded traffic meets neither profiles nor rules: it passes as a whole or is dropped
        // as a whole.
        out << "  chain forward {\n    type filter hook forward priority 0; policy accept;\n";
        if (!state_.settings.icsEnabled) out << "    drop\n";
        out << "  }\n";
        out << "}\n";
        return out.str();
    }

  private:
    // The queue's verdict comes back as a packet mark, which becomes the connection's mark: the flow's later
    // packets are decided here without leaving the kernel again.
    static void FlowMarks(std::ostringstream& out, Side side) {
        // The first two lines store a verdict that has just come back, and the last two apply a
        // stored one. In this order a fresh packet mark wins over the connection's older mark.
        const std::string deny = "jump " + DenyChain(side);
        out << "    meta mark " << AllowedFlowMark << " ct mark set meta mark accept\n";
        out << "    meta mark " << DeniedFlowMark << " ct mark set meta mark " << deny << "\n";
        out << "    ct mark " << AllowedFlowMark << " accept\n";
        out << "    ct mark " << DeniedFlowMark << " " << deny << "\n";
    }

    // With the queue, a new connection goes to the queue, whose reader decides with the whole rule list and the
    // default action; the queue chain ends in its own verdict, so the default action below never decides a new
    // connection (it stands for what conntrack calls neither new nor established, such as invalid packets).
    void RulesAndDefault(std::ostringstream& out, Side side, bool queue) {
        // The lines from WriteRule cannot name a program or report a packet, so with the queue
        // they are left out entirely rather than mixed with it.
        if (queue)
            out << "    ct state new jump " << (side == Side::Inbound ? QueueChainInbound : QueueChainOutbound) << "\n";
        else
            out << WriteLines(side == Side::Inbound ? inbound_ : outbound_);
        // For the other default actions nothing is written, and the hook's accept policy decides
        // what reaches the end.
        if (state_.settings.defaultAction == FW_ACTION_DENY) out << "    jump " << DenyChain(side) << "\n";
    }

    void CheckSettings() { CheckAction(state_.settings.defaultAction, "the default action", true); }

    void CheckProfile(const Profile& profile) {
        const std::string what = "the profile of \"" + profile.adapterName + "\"";
        if (profile.stealth != FW_STEALTH_ON && profile.stealth != FW_STEALTH_OFF)
            throw Refused(what + " has the unknown stealth value " + std::to_string(profile.stealth));
        // Zones are checked for every profile, even one whose adapter is absent and which writes
        // nothing. NetworkOf is called just for its refusal, so the same call in Profiles no
        // longer throws.
        for (const _FwZone& zone : profile.zones.Elements()) {
            CheckAction(zone.action, "a zone of " + what);
            NetworkOf(zone.network, "a zone of " + what);
        }
    }

    // The first profile with the adapter's name wins. Null means that the adapter gets no profile
    // lines and its traffic goes on to the rules.
    const Profile* ProfileOf(const Adapter& adapter) const {
        for (const Profile* profile : state_.profiles.Elements())
            if (profile->adapterName == adapter.name) return profile;
        return nullptr;
    }

    void CommonHead(std::ostringstream& out, Side side) const {
        // Standing first, this limits all later verdicts to packets outside established
        // connections. New rules therefore do not cut a connection that is already up.
        out << "    ct state established,related accept\n";
        out << (side == Side::Inbound ? "    meta iiftype loopback accept\n" : "    meta oiftype loopback accept\n");
        // Neighbour discovery is how IPv6 finds its neighbours at all; no verdict may stop it.
        out << "    meta l4proto 58 icmpv6 type { nd-router-solicit, nd-router-advert, nd-neighbor-solicit, "
               "nd-neighbor-advert } accept\n";
    }

    // No packet returns from this chain: the last reject takes whatever the lines before it left.
    // The stealth drops must come first, or the reject would already have answered.
    void DenyChainText(std::ostringstream& out, Side side) const {
        out << "  chain " << DenyChain(side) << " {\n";
        if (side == Side::Inbound) {
            // Stealth: a denied packet on such an adapter gets no answer at all.
            for (const Adapter& adapter : adapters_) {
                const Profile* profile = ProfileOf(adapter);
                if (profile && profile->stealth == FW_STEALTH_ON)
                    out << "    " << InterfaceMatch(adapter, side) << " drop\n";
            }
        }
        out << "    meta l4proto 6 reject with tcp reset\n    reject\n  }\n";
    }

    // Written ahead of the rules, so a zone's verdict beats any rule and the queue. Zones keep
    // their list order and the first match decides. One with prefix 0 has no address clause and
    // covers the whole adapter.
    void Profiles(std::ostringstream& out, Side side) const {
        const char* field = side == Side::Inbound ? "saddr" : "daddr";
        for (const Adapter& adapter : adapters_) {
            const Profile* profile = ProfileOf(adapter);
            if (!profile) continue;
            const std::string interface = InterfaceMatch(adapter, side);
            for (const _FwZone& zone : profile->zones.Elements()) {
                std::string match;
                if (!IsAnyNetwork(zone.network)) match = " " + AddressMatch(NetworkOf(zone.network, "a zone"), field);
                out << "    " << interface << match << " " << Verdict(zone.action, side) << "\n";
            }
            // These follow the zones, so a source in an allowing zone can still ping the adapter.
            // They are needed because a rule or an allowing default could otherwise let the echo
            // request through.
            if (side == Side::Inbound && profile->stealth == FW_STEALTH_ON) {
                out << "    " << interface << " meta l4proto 1 icmp type echo-request drop\n";
                out << "    " << interface << " meta l4proto 58 icmpv6 type echo-request drop\n";
            }
        }
    }

    // Adds up to four lines per rule, one for each direction and IP family it can match. The
    // rule's program is not expressed here; a state with such a rule goes through the queue
    // instead.
    void WriteRule(const CompiledRule& rule) {
        std::vector<std::string> localPorts;
        for (const _FwPortRange& range : rule.localPorts) localPorts.push_back(PortElement(range));
        std::vector<std::string> remotePorts;
        for (const _FwPortRange& range : rule.remotePorts) remotePorts.push_back(PortElement(range));
        NetworkText local;
        if (rule.hasLocal) local = NetworkOf(rule.local, "");
        // Split by family because one set cannot mix IPv4 and IPv6 addresses.
        std::vector<std::string> remote4;
        std::vector<std::string> remote6;
        for (const _FwNetwork& network : rule.remote) {
            const NetworkText text = NetworkOf(network, "");
            (text.ipv4 ? remote4 : remote6).push_back(text.text);
        }
        // 128 means a single host in both families, as an IPv4 host is a mapped address with the
        // full prefix.
        const bool remoteIsHost = rule.remote.size() == 1 && rule.remote[0].prefixLength == 128;
        const bool anyRemote = rule.remote.empty();
        std::string protocols;
        // TCP alone gives " meta l4proto 6", TCP and UDP give " meta l4proto { 6, 17 }", and an
        // empty list leaves the clause out.
        if (rule.protocols.size() == 1) {
            protocols = " meta l4proto " + std::to_string(rule.protocols[0]);
        } else if (!rule.protocols.empty()) {
            for (const uint32_t protocol : rule.protocols)
                protocols += (protocols.empty() ? "" : ", ") + std::to_string(protocol);
            protocols = " meta l4proto { " + protocols + " }";
        }

        for (const Side side : {Side::Inbound, Side::Outbound}) {
            if (!(side == Side::Inbound ? rule.inbound : rule.outbound)) continue;
            std::vector<RuleLine>& lines = side == Side::Inbound ? inbound_ : outbound_;
            // The local end is the destination of an inbound packet and the source of an outbound
            // one; the remote fields below are the reverse.
            const char* localField = side == Side::Inbound ? "daddr" : "saddr";
            const char* localPortField = side == Side::Inbound ? "dport" : "sport";
            for (const bool family4 : {true, false}) {
                if (family4 ? !rule.ipv4 : !rule.ipv6) continue;
                const std::vector<std::string>& remote = family4 ? remote4 : remote6;
                // All of the rule's remote networks are of the other family. Going on would write
                // a line without an address clause, which would match every address of this one.
                if (!anyRemote && remote.empty()) continue;
                RuleLine line;
                line.ipv4 = family4;
                line.remoteField = side == Side::Inbound ? "saddr" : "daddr";
                line.remotePortField = side == Side::Inbound ? "sport" : "dport";
                // Without any address one line can serve both families, and the break below then
                // skips the second pass. In all other cases the family is stated, since an inet
                // table sees both and a rule for IPv4 alone would also match IPv6.
                const bool bothFamilies = rule.ipv4 && rule.ipv6 && anyRemote && !rule.hasLocal;
                if (!bothFamilies) line.head += family4 ? " meta nfproto ipv4" : " meta nfproto ipv6";
                line.head += protocols;
                // A local network has left the rule just one family, so its text always fits the
                // line's.
                if (rule.hasLocal) line.head += " " + AddressMatch(local, localField);
                line.remote = remote;
                line.remoteIsHost = remoteIsHost;
                if (!localPorts.empty())
                    line.localPorts = std::string(" th ") + localPortField + " " + RuleLine::Set(localPorts);
                line.remotePorts = remotePorts;
                line.remotePortIsSingle =
                    rule.remotePorts.size() == 1 && rule.remotePorts[0].first == rule.remotePorts[0].last;
                line.verdict = Verdict(rule.action, side);
                lines.push_back(line);
                if (bothFamilies) break;
            }
        }
    }

    const CoreState& state_;
    const std::vector<Adapter>& adapters_;
    std::vector<RuleLine> inbound_;
    std::vector<RuleLine> outbound_;
};

}  // namespace

// An empty result is also what a state without rules gives, so the refusal tells the two apart. It
// is written only on failure and should be empty when passed in.
std::vector<CompiledRule> CompileRules(const CoreState& state, std::string& refusal) {
    try {
        return CheckedRules(state);
    } catch (const Refused& refused) {
        refusal = refused.what();
        return {};
    }
}

// One such rule sends all new connections to the queue, because its place in the list matters for
// the rules after it.
bool NeedsQueue(const CoreState& state) {
    if (state.settings.defaultAction == FW_ACTION_REPORT) return true;
    for (const Rule* rule : state.rules.Elements())
        if (rule->action == FW_ACTION_REPORT || !rule->process.path.empty()) return true;
    return false;
}

bool IsValidTableName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain) return false;
    }
    // "fw2" passes and "2fw" does not. The test for an empty name above guarantees that there is a
    // first character.
    return !(name[0] >= '0' && name[0] <= '9');
}

CompiledTable CompileTable(const CoreState& state, const std::vector<Adapter>& adapters, const std::string& table) {
    CompiledTable compiled;
    if (!IsValidTableName(table)) {
        compiled.refusal = "the table name \"" + table + "\" is not letters, digits and '_'";
        return compiled;
    }
    try {
        // When Compile throws, the assignment does not happen and the commands stay empty, so a
        // caller never gets half a table.
        compiled.commands = Compiler(state, adapters).Compile(table);
    } catch (const Refused& refused) {
        compiled.refusal = refused.what();
    }
    return compiled;
}

std::string RemoveTableCommands(const std::string& table) {
    return "add table inet " + table + "\ndelete table inet " + table + "\n";
}

}  // namespace Firewall
