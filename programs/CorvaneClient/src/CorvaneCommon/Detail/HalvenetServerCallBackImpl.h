#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcHalvenet.h"

namespace CorvaneCommon {
namespace Detail {

struct HalvenetCallBackImplTag {};

// The callback object of `IRpcHalvenetSignal`: each callback raises its own signal on the user-interface thread.
template <class Tag>
class HalvenetServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V1(Enabled, bool)
};

typedef HalvenetServerCallBackImpl<HalvenetCallBackImplTag> HalvenetServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
