#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcFeedback.h"

namespace CorvaneCommon {
namespace Detail {

struct FeedbackCallBackImplTag {};

// The callback object of `IRpcFeedbackSignal`: each callback raises its own signal on the user-interface thread.
template <class Tag>
class FeedbackServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V0(Started)
    CORVANE_CALLBACK_V0(Stoped)
    CORVANE_CALLBACK_V0(Failed)
    CORVANE_CALLBACK_V0(Done)
};

typedef FeedbackServerCallBackImpl<FeedbackCallBackImplTag> FeedbackServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
