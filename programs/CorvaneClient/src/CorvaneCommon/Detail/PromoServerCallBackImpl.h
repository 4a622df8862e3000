#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcPromo.h"

namespace CorvaneCommon {
namespace Detail {

struct PromoCallBackImplTag {};

// The callback object of `IRpcPromoSignal`: each callback raises its own signal on the user-interface thread.
template <class Tag>
class PromoServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V1(PromoAvailable, const ::CorvaneServiceKernel::Promo&)
    CORVANE_CALLBACK_V0(NoPromoAvailable)
    CORVANE_CALLBACK_V0(CheckForPromoByScheduler)
};

typedef PromoServerCallBackImpl<PromoCallBackImplTag> PromoServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
