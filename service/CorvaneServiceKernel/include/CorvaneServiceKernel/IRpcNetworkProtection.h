#pragma once

#include "CorvaneNetworkProtection/Action.h"
#include "CorvaneServiceKernel/Adapter.h"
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

RCF_BEGIN(IRpcNetworkProtectionSignal, "IRpcNetworkProtectionSignal")
RCF_METHOD_V1(0, Enabled, bool)
RCF_METHOD_V1(1, DefaultActionChanged, CorvaneNetworkProtection::Action::Enum)
RCF_METHOD_V1(2, MonitorProcessChangesEnabled, bool)
RCF_METHOD_V1(3, IscEnabled, bool)
RCF_METHOD_V1(4, BlockPortScansEnabled, bool)
RCF_METHOD_V0(5, AdapterChanged)
RCF_METHOD_V1(6, ProfileChanged, const std::string&)
RCF_METHOD_V0(7, RulesChanged)
RCF_METHOD_V0(8, PendingVerdictRuleAvailable)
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
