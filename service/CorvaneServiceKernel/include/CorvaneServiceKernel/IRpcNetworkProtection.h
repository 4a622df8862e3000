#pragma once

#include "CorvaneNetworkProtection/Action.h"
#include "CorvaneServiceKernel/Adapter.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/Profile.h"
#include "CorvaneServiceKernel/Rule.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// The firewall: its switches, the default action, adapters with their profiles, rules, and the questions about
// programs whose traffic matched no rule.
RCF_BEGIN(IRpcNetworkProtection, "IRpcNetworkProtection")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Installed)
RCF_METHOD_R0(2, bool, Initialized)
RCF_METHOD_V1(3, Enable, bool)
RCF_METHOD_R0(4, bool, Enabled)
RCF_METHOD_V1(5, EnableIsc, bool)
RCF_METHOD_R0(6, bool, EnabledIsc)
RCF_METHOD_V1(7, EnableBlockPortScans, bool)
RCF_METHOD_R0(8, bool, EnabledBlockPortScans)
RCF_METHOD_V1(9, EnableMonitorProcessChanges, bool)
RCF_METHOD_R0(10, bool, EnabledMonitorProcessChanges)
RCF_METHOD_V1(11, DefaultAction, CorvaneNetworkProtection::Action::Enum)
RCF_METHOD_R0(12, CorvaneNetworkProtection::Action::Enum, DefaultAction)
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

// The callbacks of `IRpcNetworkProtectionSignal`, one M##_V<n>(id, Name, arguments) each: the declaration below and the
// programs' callback objects are both made from this list (CallBackList.h).
// clang-format off
#define CORVANE_SIGNAL_METHODS_NetworkProtection(M) \
    M##_V1(0, Enabled, bool) \
    M##_V1(1, DefaultActionChanged, CorvaneNetworkProtection::Action::Enum) \
    M##_V1(2, MonitorProcessChangesEnabled, bool) \
    M##_V1(3, IscEnabled, bool) \
    M##_V1(4, BlockPortScansEnabled, bool) \
    M##_V0(5, AdapterChanged) \
    M##_V1(6, ProfileChanged, const std::string&) \
    M##_V0(7, RulesChanged) \
    M##_V0(8, PendingVerdictRuleAvailable)
// clang-format on

RCF_BEGIN(IRpcNetworkProtectionSignal, "IRpcNetworkProtectionSignal")
CORVANE_SIGNAL_METHODS(NetworkProtection, RCF_METHOD)
RCF_END(IRpcNetworkProtectionSignal)

template <>
inline std::wstring PipeName<IRpcNetworkProtection>() {
    return L"{1CF2451E-2934-43C7-AEA9-0212FD30883D}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcNetworkProtectionData {
    typedef IRpcNetworkProtection Interface;
    typedef IRpcNetworkProtectionSignal Signal;
};

}  // namespace CorvaneServiceKernel
