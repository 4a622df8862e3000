#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcGamingMode.h"

namespace CorvaneCommon {
namespace Detail {

struct GamingModeCallBackImplTag {};

// The callback object of `IRpcGamingModeSignal`: each callback raises its own signal on the user-interface thread.
template <class Tag>
class GamingModeServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V1(Enabled, bool)
};

typedef GamingModeServerCallBackImpl<GamingModeCallBackImplTag> GamingModeServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
