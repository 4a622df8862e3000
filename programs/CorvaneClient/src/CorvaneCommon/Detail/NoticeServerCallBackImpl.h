#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcNotice.h"

namespace CorvaneCommon {
namespace Detail {

struct NoticeCallBackImplTag {};

// The callback object of `IRpcNoticeSignal`: each callback raises its own signal on the user-interface thread.
template <class Tag>
class NoticeServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V1(NoticeAvailable, const ::CorvaneServiceKernel::Notice&)
    CORVANE_CALLBACK_V0(NoNoticeAvailable)
    CORVANE_CALLBACK_V0(CheckForNoticeByScheduler)
};

typedef NoticeServerCallBackImpl<NoticeCallBackImplTag> NoticeServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
