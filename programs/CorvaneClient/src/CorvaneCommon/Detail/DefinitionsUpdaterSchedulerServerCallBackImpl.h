#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdaterScheduler.h"

namespace CorvaneCommon {
namespace Detail {

struct DefinitionsUpdaterSchedulerCallBackImplTag {};

// The callback object of `IRpcDefinitionsUpdaterSchedulerSignal`: each callback raises its own signal on the
// user-interface thread.
template <class Tag>
class DefinitionsUpdaterSchedulerServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V1(Enabled, bool)
    CORVANE_CALLBACK_V1(IntervalChanged, std::uint64_t)
};

typedef DefinitionsUpdaterSchedulerServerCallBackImpl<DefinitionsUpdaterSchedulerCallBackImplTag>
    DefinitionsUpdaterSchedulerServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
