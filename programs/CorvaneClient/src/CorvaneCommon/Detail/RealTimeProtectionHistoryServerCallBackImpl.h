#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtectionHistory.h"

namespace CorvaneCommon {
namespace Detail {

struct RealTimeProtectionHistoryCallBackImplTag {};

// The callback object of `IRpcRealTimeProtectionHistorySignal`: each callback raises its own signal on the
// user-interface thread.
template <class Tag>
class RealTimeProtectionHistoryServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V1(RecordAdded, const CorvaneRealTimeProtectionHistory::Record&)
    CORVANE_CALLBACK_V1(RecordsDeleted, const std::vector<std::int32_t>&)
    CORVANE_CALLBACK_V0(RecordsCleared)
};

typedef RealTimeProtectionHistoryServerCallBackImpl<RealTimeProtectionHistoryCallBackImplTag>
    RealTimeProtectionHistoryServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
