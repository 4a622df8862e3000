#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcEmailProtection.h"

namespace CorvaneCommon {
namespace Detail {

struct EmailProtectionCallBackImplTag {};

// The callback object of `IRpcEmailProtectionSignal`: each callback raises its own signal on the user-interface thread.
template <class Tag>
class EmailProtectionServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V1(Initialized, bool)
    CORVANE_CALLBACK_V1(Enabled, bool)
    CORVANE_CALLBACK_V1(AggresivityLevelChanged, CorvaneAntiSpam::ProtectionLevel::Enum)
    CORVANE_CALLBACK_V1(WhiteListElementAdded, std::uint64_t)
    CORVANE_CALLBACK_V1(WhiteListElementsRemoved, const std::vector<std::uint64_t>&)
    CORVANE_CALLBACK_V1(WhiteListElementUpdated, std::uint64_t)
    CORVANE_CALLBACK_V0(WhiteListCleared)
};

typedef EmailProtectionServerCallBackImpl<EmailProtectionCallBackImplTag> EmailProtectionServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
