#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcReset.h"

namespace CorvaneCommon {
namespace Detail {

struct ResetCallBackImplTag {};

// The callback object of `IRpcResetSignal`: each callback raises its own signal on the user-interface thread.
template <class Tag>
class ResetServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V0(ResetStarted)
    CORVANE_CALLBACK_V0(Resetting)
    CORVANE_CALLBACK_V0(ResetFinished)
};

typedef ResetServerCallBackImpl<ResetCallBackImplTag> ResetServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
