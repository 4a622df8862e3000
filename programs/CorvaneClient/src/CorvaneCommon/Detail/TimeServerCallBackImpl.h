#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcTime.h"

namespace CorvaneCommon {
namespace Detail {

struct TimeCallBackImplTag {};

// The callback object of `IRpcTimeSignal`: each callback raises its own signal on the user-interface thread.
template <class Tag>
class TimeServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V0(NewDay)
};

typedef TimeServerCallBackImpl<TimeCallBackImplTag> TimeServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
