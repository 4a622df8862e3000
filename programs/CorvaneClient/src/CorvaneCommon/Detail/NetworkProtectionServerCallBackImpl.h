#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcNetworkProtection.h"

namespace CorvaneCommon {
namespace Detail {

struct NetworkProtectionCallBackImplTag {};

// The callback object of `IRpcNetworkProtectionSignal`: each callback raises its own signal on the user-interface
// thread.
template <class Tag>
class NetworkProtectionServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V1(Enabled, bool)
    CORVANE_CALLBACK_V1(DefaultActionChanged, CorvaneNetworkProtection::Action::Enum)
    CORVANE_CALLBACK_V1(MonitorProcessChangesEnabled, bool)
    CORVANE_CALLBACK_V1(IscEnabled, bool)
    CORVANE_CALLBACK_V1(BlockPortScansEnabled, bool)
    CORVANE_CALLBACK_V0(AdapterChanged)
    CORVANE_CALLBACK_V1(ProfileChanged, const std::string&)
    CORVANE_CALLBACK_V0(RulesChanged)
    CORVANE_CALLBACK_V0(PendingVerdictRuleAvailable)
};

typedef NetworkProtectionServerCallBackImpl<NetworkProtectionCallBackImplTag> NetworkProtectionServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
