#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcNotificationCenter.h"

namespace CorvaneCommon {
namespace Detail {

struct NotificationCenterCallBackImplTag {};

// The callback object of `IRpcNotificationCenterSignal`: each callback raises its own signal on the user-interface
// thread.
template <class Tag>
class NotificationCenterServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V0(Changed)
};

typedef NotificationCenterServerCallBackImpl<NotificationCenterCallBackImplTag> NotificationCenterServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
