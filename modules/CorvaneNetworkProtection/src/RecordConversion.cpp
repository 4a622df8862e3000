/*
 * Translates rules and profiles between the module's objects and the core's records, which are
 * reached through a table of function pointers. Refusal names the first thing in a rule or profile
 * that cannot be passed on, or returns empty text; converting a rule to the core starts with that
 * check, converting a profile does not. ParseAddress serves both the checks and the conversions,
 * so they judge an address alike, and IpText goes the other way. Conversions from the core take
 * its numbers as they come and skip list entries that cannot be fetched.
 */
#include "RecordConversion.h"

#include "Log.h"
#include "ObjectModel.h"
#include "StringHelper/StringHelper.h"

#include <arpa/inet.h>

#include <cstring>
#include <vector>

namespace CorvaneNetworkProtection {
namespace Detail {

namespace {

// The objects hold 32-bit bounds but the core's record holds 16-bit ones. This limit keeps the
// casts in AddPorts lossless; 65536 would otherwise turn into port 0.
constexpr std::uint32_t LargestPort = 65535;

// Why the ranges cannot be taken, or empty.
std::wstring PortsRefusal(const PortRangeList& ranges) {
    // The first bad range decides. Equal bounds such as 80 to 80 pass as a single port, 90 to 80
    // is refused, and an empty list has nothing to refuse.
    for (const auto& range : ranges) {
        if (range->MinValue() > LargestPort || range->MaxValue() > LargestPort) return L"a port bound above 65535";
        if (range->MinValue() > range->MaxValue())
            return L"a port range from " + std::to_wstring(range->MinValue()) + L" down to " +
                   std::to_wstring(range->MaxValue());
    }
    return std::wstring();
}

// TCP, UDP, DCCP, SCTP and UDP-Lite, as the core counts the protocols that have ports; 0 is any protocol.
bool TakesPorts(std::uint32_t protocol) {
    return protocol == 0 || protocol == 6 || protocol == 17 || protocol == 33 || protocol == 132 || protocol == 136;
}

// The ranges must have passed PortsRefusal, since the casts below do not check them.
void AddPorts(const FwFunctions& fw, void* list, const PortRangeList& ranges) {
    for (const auto& range : ranges) {
        _FwPortRange record{};
        record.size = sizeof(_FwPortRange);
        record.first = static_cast<std::uint16_t>(range->MinValue());
        record.last = static_cast<std::uint16_t>(range->MaxValue());
        (*fw.FwIContainer_FwPortRange_Add)(list, &record);
    }
}

}  // namespace

RecordConversion::RecordConversion(boost::shared_ptr<FwFunctions> functions) : functions_(std::move(functions)) {}

// Leaves the network untouched when it returns false, as the record is only written after the last
// check.
bool RecordConversion::ParseAddress(const std::string& text, _FwNetwork& network) const {
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1) return false;
    // The broadcast address was never accepted: it is the value that stood for a refused text.
    if (address.s_addr == INADDR_NONE) return false;
    char canonical[INET_ADDRSTRLEN] = {};
    // The text must be exactly what inet_ntop prints for the address, so each accepted address has
    // one spelling. The comparison covers the whole string, while inet_pton stops at the first
    // null character; text hidden behind one is refused here.
    if (!::inet_ntop(AF_INET, &address, canonical, sizeof(canonical)) || text != canonical) return false;
    std::memset(&network, 0, sizeof(network));
    network.size = sizeof(_FwNetwork);
    network.ip.size = sizeof(_FwIp);
    (*functions_->FwMakeIpv4)(&network.ip, address.s_addr);
    network.prefixLength = 128;
    return true;
}

std::string RecordConversion::IpText(const _FwIp& ip) const {
    // A zero address stands for none and becomes empty text, so a core rule without a local
    // network reads back with an empty address.
    if ((*functions_->FwIsZeroIp)(&ip)) return std::string();
    std::vector<char> buffer(4096, 0);
    (*functions_->FwIpToString)(&ip, buffer.data());
    // Ends the text inside the buffer even if it was filled to the last byte.
    buffer.back() = 0;
    return std::string(buffer.data());
}

// Returns the reason for the first failed check, worded for a message, or empty text when the rule
// can be converted. The objects may carry numbers cast to enumerations, as rules read from the
// store do, so values outside the known ones are possible and are checked here.
std::wstring RecordConversion::Refusal(const boost::intrusive_ptr<IRule>& rule) const {
    if (rule->Action() < FW_ACTION_ALLOW || rule->Action() > FW_ACTION_REPORT)
        return L"the unknown action " + std::to_wstring(rule->Action());
    if (rule->Direction() < FW_DIRECTION_INBOUND || rule->Direction() > FW_DIRECTION_BOTH)
        return L"the unknown direction " + std::to_wstring(rule->Direction());
    if (rule->IpVersion() < FW_IP_VERSION_4 || rule->IpVersion() > FW_IP_VERSION_BOTH)
        return L"the unknown IP version " + std::to_wstring(rule->IpVersion());
    // Both port lists go through the same checks, local first. A range with protocol 6 or 0
    // passes, one with protocol 1 is refused; without ranges any protocol will do.
    for (const PortRangeList& ranges : {rule->LocalPorts(), rule->RemotePorts()}) {
        const std::wstring refusal = PortsRefusal(ranges);
        if (!refusal.empty()) return refusal;
        if (!ranges.empty() && !TakesPorts(rule->Protocol()))
            return L"ports for the protocol " + std::to_wstring(rule->Protocol()) + L", which has none";
    }
    // Only a target for ParseAddress; the checks need its result, not the network.
    _FwNetwork network{};
    const std::string local = rule->LocalNetwork()->Address();
    if (!local.empty() && !ParseAddress(local, network))
        return L"a local network that is no IPv4 address: " + StringHelper::ToWide(local);
    // ParseAddress takes IPv4 alone, so a local address that got this far is an IPv4 one and
    // contradicts a rule for IPv6 only.
    if (!local.empty() && rule->IpVersion() == FW_IP_VERSION_6)
        return L"an IPv4 local address in a rule for IPv6 alone";
    const auto& remote = rule->RemoteNetworks();
    if (remote.empty()) return std::wstring();
    // One usable address is enough, since Convert leaves the others out: a host name next to an
    // IPv4 address passes. If none were usable, the core would get the same empty list as for a
    // rule that names no remote network, so such a rule is refused.
    for (const auto& candidate : remote)
        if (ParseAddress(candidate->Address(), network)) return std::wstring();
    return L"no remote network is an IPv4 address";
}

std::wstring RecordConversion::Refusal(const boost::intrusive_ptr<IProfile>& profile) const {
    if (profile->Stealth() != FW_STEALTH_ON && profile->Stealth() != FW_STEALTH_OFF)
        return L"the unknown stealth value " + std::to_wstring(profile->Stealth());
    _FwNetwork network{};
    for (const auto& zone : profile->Zones()) {
        const std::string address = zone->Network()->Address();
        // Stricter than for a rule's remote networks: a single zone that does not parse, an empty
        // address included, refuses the whole profile.
        if (!ParseAddress(address, network))
            return L"a zone address that is no IPv4 address: " + StringHelper::ToWide(address);
        // The core reports only for rules and the default action.
        if (zone->Action() != FW_ACTION_ALLOW && zone->Action() != FW_ACTION_DENY)
            return L"the zone action " + std::to_wstring(zone->Action()) + L" for " + StringHelper::ToWide(address);
    }
    return std::wstring();
}

bool RecordConversion::Convert(const boost::intrusive_ptr<IRule>& rule, void* coreRule) const {
    // Checked before the first setter, so a refused rule returns false with the core's rule
    // untouched.
    if (!Refusal(rule).empty()) return false;
    const FwFunctions& fw = *functions_;
    (*fw.FwIRule_setAction)(coreRule, rule->Action());
    (*fw.FwIRule_setProtocol)(coreRule, rule->Protocol());
    (*fw.FwIRule_setIpVersion)(coreRule, rule->IpVersion());
    (*fw.FwIRule_setDirection)(coreRule, rule->Direction());
    (*fw.FwIRule_setProfileFlags)(coreRule, 0xFFFFFFFFu);
    (*fw.FwIRule_setTrafficType)(coreRule, 7);
    (*fw.FwIRule_setDirectPath)(coreRule, 0);
    (*fw.FwIRule_setCheckCmdLine)(coreRule, 1);
    (*fw.FwIRule_setFlags)(coreRule, 2);
    (*fw.FwIRule_setCheckCmdLine)(coreRule, 0);

    _FwNetwork network{};
    const std::string local = rule->LocalNetwork()->Address();
    // An empty local address is not passed on; the core's rule keeps the local network it had.
    if (!local.empty() && ParseAddress(local, network)) (*fw.FwIRule_setLocalNetwork)(coreRule, &network);

    if (!rule->RemoteNetworks().empty()) {
        void* list = (*fw.FwIRule_getRemoteNetworks)(coreRule);
        if (!list) {
            CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get remote networks");
        } else {
            // An address among others that is no IPv4 address (a host name) is left out; the others stand.
            for (const auto& remote : rule->RemoteNetworks())
                if (ParseAddress(remote->Address(), network)) (*fw.FwIContainer_FwNetwork_Add)(list, &network);
        }
    }
    if (!rule->LocalPorts().empty()) {
        void* list = (*fw.FwIRule_getLocalPorts)(coreRule);
        if (!list)
            CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get local ports");
        else
            AddPorts(fw, list, rule->LocalPorts());
    }
    if (!rule->RemotePorts().empty()) {
        void* list = (*fw.FwIRule_getRemotePorts)(coreRule);
        if (!list)
            CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get remote ports");
        else
            AddPorts(fw, list, rule->RemotePorts());
    }
    void* process = (*fw.FwIRule_getProcess)(coreRule);
    if (!process) {
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get process");
    } else {
        const std::wstring path = rule->Process()->Path();
        // The converted string is a temporary that lives until the call returns, so its pointer
        // must not be kept in a variable for later use.
        if (!path.empty()) (*fw.FwIProcess_setPath)(process, StringHelper::ToUtf16(path).c_str());
    }
    return true;
}

// A record the core does not return is logged with its index and skipped, so the result can be
// shorter than the core's count.
PortRangeList RecordConversion::ReadPorts(void* list, const wchar_t* indexMessage) const {
    const FwFunctions& fw = *functions_;
    PortRangeList ranges;
    const std::int32_t count = (*fw.FwIContainer_FwPortRange_GetCount)(list);
    for (std::int32_t index = 0; index < count; ++index) {
        const _FwPortRange* record = (*fw.FwIContainer_FwPortRange_Get)(list, index);
        if (!record) {
            // The function name is given by hand so that the entry carries Convert's name rather
            // than this helper's.
            CORVANE_LOG_FUNCTION(L"CorvaneNetworkProtection",
                                 "CorvaneNetworkProtection::Detail::RecordConversion::Convert", Logger::LevelError,
                                 indexMessage << index);
            continue;
        }
        auto range = MakePortRange();
        range->MinValue(record->first);
        range->MaxValue(record->last);
        ranges.push_back(range);
    }
    return ranges;
}

// Overwrites the given rule field by field. When the core returns no list, the matching field of
// the rule keeps its earlier value.
void RecordConversion::Convert(const void* coreRule, const boost::intrusive_ptr<IRule>& rule) const {
    const FwFunctions& fw = *functions_;
    rule->Action(static_cast<Action::Enum>((*fw.FwIRule_getAction)(coreRule)));
    rule->Protocol((*fw.FwIRule_getProtocol)(coreRule));
    rule->IpVersion(static_cast<IpVersion::Enum>((*fw.FwIRule_getIpVersion)(coreRule)));
    rule->Direction(static_cast<Direction::Enum>((*fw.FwIRule_getDirection)(coreRule)));
    _FwNetwork local{};
    (*fw.FwIRule_getLocalNetwork)(coreRule, &local);
    rule->LocalNetwork()->Address(IpText(local.ip));

    if (void* list = (*fw.FwIRule_getRemoteNetworks)(coreRule)) {
        NetworkList networks;
        const std::int32_t count = (*fw.FwIContainer_FwNetwork_GetCount)(list);
        for (std::int32_t index = 0; index < count; ++index) {
            const _FwNetwork* record = (*fw.FwIContainer_FwNetwork_Get)(list, index);
            if (!record) continue;
            const std::string text = IpText(record->ip);
            // An entry with a zero address has no text and is left out of the list.
            if (text.empty()) continue;
            auto network = MakeNetwork();
            network->Address(text);
            networks.push_back(network);
        }
        rule->RemoteNetworks(networks);
    } else {
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get remote networks");
    }
    if (void* list = (*fw.FwIRule_getLocalPorts)(coreRule))
        rule->LocalPorts(ReadPorts(list, L"Couldn't get local port. Index: "));
    else
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get local ports");
    if (void* list = (*fw.FwIRule_getRemotePorts)(coreRule))
        rule->RemotePorts(ReadPorts(list, L"Couldn't get remote port. Index: "));
    else
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get remote ports");

    const void* process = (*fw.FwIRule_getProcess)(coreRule);
    if (!process) {
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get process");
        return;
    }
    // The path takes two calls. The first, without a buffer, is expected to return 0 and set the
    // length; the second fills a buffer of that many char16_t units and returns nonzero when it
    // worked. Any other outcome leaves the rule's path as it was.
    std::int32_t length = 0;
    if ((*fw.FwIProcess_getPath)(process, nullptr, &length) != 0 || length <= 0) return;
    std::vector<char16_t> buffer(static_cast<std::size_t>(length), 0);
    if ((*fw.FwIProcess_getPath)(process, buffer.data(), &length) == 0) return;
    rule->Process()->Path(StringHelper::FromUtf16(buffer.data(), buffer.size()));
}

// Unlike the conversion of a rule this does not call Refusal itself: a zone whose address does not
// parse is left out without a message, and zone actions are passed on as they are.
void RecordConversion::Convert(const boost::intrusive_ptr<IProfile>& profile, void* coreProfile) const {
    const FwFunctions& fw = *functions_;
    (*fw.FwIProfile_setAdapterName)(coreProfile, profile->AdapterName().c_str());
    // Stealth mode is never switched on from here, whatever the profile holds.
    (*fw.FwIProfile_setStealth)(coreProfile, FW_STEALTH_OFF);
    (*fw.FwIProfile_setFlags)(coreProfile, profile->Flags());
    void* zones = (*fw.FwIProfile_getZones)(coreProfile);
    if (!zones) return;
    for (const auto& zone : profile->Zones()) {
        _FwZone record{};
        record.size = sizeof(_FwZone);
        record.action = zone->Action();
        if (ParseAddress(zone->Network()->Address(), record.network)) (*fw.FwIContainer_FwZone_Add)(zones, &record);
    }
}

// The adapter name is not read, as ProfileImpl fixes it at construction. Stealth is taken as the
// core reports it, while the opposite conversion always writes FW_STEALTH_OFF, so a profile sent
// there and back can change in that field.
void RecordConversion::Convert(const void* coreProfile, const boost::intrusive_ptr<IProfile>& profile) const {
    const FwFunctions& fw = *functions_;
    profile->Flags((*fw.FwIProfile_getFlags)(coreProfile));
    profile->Stealth(static_cast<Stealth::Enum>((*fw.FwIProfile_getStealth)(coreProfile)));
    void* list = (*fw.FwIProfile_getZones)(coreProfile);
    if (!list) {
        CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get to zones");
        // Flags and stealth are already replaced at this point; the zones stay as they were.
        return;
    }
    // Collected aside and set in one step, so the core's zones replace the profile's earlier ones
    // instead of adding to them.
    ZoneList zones;
    const std::int32_t count = (*fw.FwIContainer_FwZone_GetCount)(list);
    for (std::int32_t index = 0; index < count; ++index) {
        const _FwZone* record = (*fw.FwIContainer_FwZone_Get)(list, index);
        if (!record) {
            CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get zone");
            continue;
        }
        auto zone = MakeZone();
        zone->Action(static_cast<Action::Enum>(record->action));
        zone->Network()->Address(IpText(record->network.ip));
        zones.push_back(zone);
    }
    profile->Zones(zones);
}

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
