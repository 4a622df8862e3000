/*
 * Declares the firewall's remote interface, the rules for calling it, the size limits on what it
 * may be sent and the callbacks it sends back. The settings table is expanded twice, once into
 * method declarations and once into rule rows, so a setting's method and its rule come from the
 * same entry. Ids and names in the other rows have to match the declarations by hand. Rows that
 * store a profile or a rule name a bounds struct, whose check returns an empty text for an
 * argument that fits and a description of the excess otherwise. The rows name those structs before
 * they are declared, which works because a macro's body is only read where it is expanded, so the
 * expansion has to come after both structs.
 */
#pragma once

#include "CorvaneNetworkProtection/Action.h"
#include "CorvaneNetworkProtection/Settings.h"
#include "CorvaneServiceKernel/Adapter.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/Profile.h"
#include "CorvaneServiceKernel/Rule.h"
#include "CorvaneServiceKernel/SettingMethods.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// The firewall: its switches and the default action, whose methods (ids 3 to 12) are made from the module's table
// (CorvaneNetworkProtection/Settings.h), adapters with their profiles, rules, and the questions about programs whose
// traffic matched no rule.
RCF_BEGIN(IRpcNetworkProtection, "IRpcNetworkProtection")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Installed)
RCF_METHOD_R0(2, bool, Initialized)
CORVANE_NETWORKPROTECTION_SETTINGS(CORVANE_SETTING_METHODS, _)
RCF_METHOD_V3(13, QueryAdapters, std::int32_t, std::int32_t, std::vector<Adapter>&)
RCF_METHOD_V1(14, SetProfile, const Profile&)
RCF_METHOD_V2(15, GetProfile, const std::string&, Profile&)
RCF_METHOD_V3(16, QueryRules, std::int32_t, std::int32_t, std::vector<Rule>&)
RCF_METHOD_V1(17, AddRule, const Rule&)
RCF_METHOD_R1(18, bool, GetPendingRule, std::wstring&)
RCF_METHOD_V2(19, SetPendingRuleAction, const std::wstring&, bool)
RCF_METHOD_V2(20, EditRule, std::int32_t, const Rule&)
RCF_METHOD_V1(21, RemoveRule, std::int32_t)
RCF_END(IRpcNetworkProtection)

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_NetworkProtection(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Installed, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(2, Initialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    CORVANE_NETWORKPROTECTION_SETTINGS(CORVANE_SETTING_RULES, R) \
    R(13, QueryAdapters, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(14, SetProfile, ChangesMachineWide, Administrator, PinLock, (Checked<ProfileBounds>), \
        ModuleCheck(CheckProfile, \
                    "the unknown stealth value|a zone address that is no IPv4 address|the zone action|the network " \
                    "protection module gave no"), "administrator") \
    R(15, GetProfile, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(16, QueryRules, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        "everyone, filtered: a rule's program is named only to who could read it") \
    R(17, AddRule, ChangesMachineWide, Administrator, PinLock, (Checked<RuleBounds>), \
        ModuleCheck(CheckRule, \
                    "a port bound above 65535|a port range from|the unknown action|the unknown direction|the unknown " \
                    "IP version|ports for the protocol|a local network that is no IPv4 address|an IPv4 local address " \
                    "in a rule for IPv6 alone|no remote network is an IPv4 address|the network protection module " \
                    "gave no"), "administrator") \
    R(18, GetPendingRule, ReadsPerUser, Everyone, Direct, (), NoQuota, \
        "everyone, filtered: the program asked about is named only to who could read it") \
    R(19, SetPendingRuleAction, ChangesMachineWide, Administrator, PinLock, (Text<PathBytes>, Any), NoQuota, \
        "administrator") \
    R(20, EditRule, ChangesMachineWide, Administrator, PinLock, (Any, Checked<RuleBounds>), \
        ModuleCheck(CheckEditedRule, \
                    "a port bound above 65535|a port range from|the unknown action|the unknown direction|the unknown " \
                    "IP version|ports for the protocol|a local network that is no IPv4 address|an IPv4 local address " \
                    "in a rule for IPv6 alone|no remote network is an IPv4 address|the network protection module " \
                    "gave no"), "administrator") \
    R(21, RemoveRule, ChangesMachineWide, Administrator, PinLock, (), NoQuota, "administrator")
// clang-format on

namespace MethodRules {
// A profile and a rule as one request may store them.
struct ProfileBounds {
    // Bounds the network text of one zone, not of all zones together: a profile may carry
    // ListItems zones with a text of this size in each.
    static constexpr std::size_t ZoneNetworkBytes = NameBytes;
    // Puts the limits into words from the same constants that Fault compares with, so a changed
    // limit changes both.
    static std::string Describe() {
        return "an adapter name of at most " + std::to_string(NameBytes) + " bytes, at most " +
               std::to_string(ListItems) + " zones";
    }
    // Checks sizes only and stops at the first excess, so a profile that breaks several limits is
    // reported for one. Whether a zone's address or action makes sense is not looked at here; the
    // SetProfile row names CheckProfile for that.
    static std::string Fault(const Profile& profile) {
        // The comparison is strict: a name of exactly NameBytes bytes passes, one byte more is
        // refused. An empty name passes too.
        if (WireBytes(profile.AdapterName) > NameBytes)
            return "an adapter name of more than " + std::to_string(NameBytes) + " bytes";
        // The count is checked before the zones are walked, so the loop below runs at most
        // ListItems times however long the received list is.
        if (profile.Zones.size() > ListItems) return "more than " + std::to_string(ListItems) + " zones";
        for (const Zone& zone : profile.Zones)
            if (WireBytes(zone.Network.Ip) > ZoneNetworkBytes)
                return "a zone's network of more than " + std::to_string(ZoneNetworkBytes) + " bytes";
        // Empty means no fault, so every refusal above has to return some text.
        return std::string();
    }
};
// Shared by AddRule and EditRule, so an edited rule can't grow past what a new one may hold. In
// EditRule's row it stands second, after Any for the rule's number.
struct RuleBounds {
    static constexpr std::size_t ProgramPathBytes = PathBytes;
    // One limit for the local network and for each remote network.
    static constexpr std::size_t NetworkBytes = NameBytes;
    // The word "each" matters: the list limit holds for remote networks, local ports and remote
    // ports separately.
    static std::string Describe() {
        return "a program path of at most " + std::to_string(ProgramPathBytes) + " bytes, at most " +
               std::to_string(ListItems) + " networks and port ranges each";
    }
    // Measures texts and counts entries without reading port numbers, protocol or direction, which
    // are left to the CheckRule and CheckEditedRule named in the rows. A rule with no path and
    // empty lists passes.
    static std::string Fault(const Rule& rule) {
        if (WireBytes(rule.Process.Path) > ProgramPathBytes)
            return "a program path of more than " + std::to_string(ProgramPathBytes) + " bytes";
        // The three lists are not added up: a rule with ListItems entries in all three passes,
        // while one list with ListItems + 1 entries is refused even if the others are empty. This
        // also limits the loop over the remote networks below.
        if (rule.RemoteNetworks.size() > ListItems || rule.LocalPorts.size() > ListItems ||
            rule.RemotePorts.size() > ListItems)
            return "more than " + std::to_string(ListItems) + " networks or port ranges";
        // The local network is a single value outside the lists, so it needs its own check; the
        // loop covers the remote ones only.
        if (WireBytes(rule.LocalNetwork.Ip) > NetworkBytes)
            return "a network of more than " + std::to_string(NetworkBytes) + " bytes";
        for (const Network& network : rule.RemoteNetworks)
            if (WireBytes(network.Ip) > NetworkBytes)
                return "a network of more than " + std::to_string(NetworkBytes) + " bytes";
        return std::string();
    }
};
}  // namespace MethodRules

// The callbacks of `IRpcNetworkProtectionSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h):
// the declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_NetworkProtection(M) \
    M##_V1(0, Enabled, Everyone, bool) \
    M##_V1(1, DefaultActionChanged, Everyone, CorvaneNetworkProtection::Action::Enum) \
    M##_V1(2, MonitorProcessChangesEnabled, Everyone, bool) \
    M##_V1(3, IscEnabled, Everyone, bool) \
    M##_V1(4, BlockPortScansEnabled, Everyone, bool) \
    M##_V0(5, AdapterChanged, Everyone) \
    M##_V1(6, ProfileChanged, Everyone, const std::string&) \
    M##_V0(7, RulesChanged, Everyone) \
    M##_V0(8, PendingVerdictRuleAvailable, Everyone)
// clang-format on

RCF_BEGIN(IRpcNetworkProtectionSignal, "IRpcNetworkProtectionSignal")
CORVANE_SIGNAL_METHODS(NetworkProtection, RCF_METHOD)
RCF_END(IRpcNetworkProtectionSignal)
CORVANE_SIGNAL_AUDIENCES(NetworkProtection)

template <>
inline std::wstring PipeName<IRpcNetworkProtection>() {
    // A full specialization of a function template is not inline by itself; without the keyword,
    // every source file that includes this header would define it again and linking would fail.
    return L"{1CF2451E-2934-43C7-AEA9-0212FD30883D}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcNetworkProtectionData {
    // The member names Interface and Signal are the same in the other interfaces' data structs, so
    // code written for one such struct can take any of them; keep both names when changing the
    // types.
    typedef IRpcNetworkProtection Interface;
    typedef IRpcNetworkProtectionSignal Signal;
};

}  // namespace CorvaneServiceKernel
