#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"

namespace CorvaneCommon {
namespace Detail {

struct PinCodeCallBackImplTag {};

// The callback object of `IRpcPinCodeSignal`: each callback raises its own signal on the user-interface thread.
template <class Tag>
class PinCodeServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V0(PinCodeRequested)
    CORVANE_CALLBACK_V0(PinCodeEnterCanceled)
    CORVANE_CALLBACK_V0(PinCodeEnterTimeout)
    CORVANE_CALLBACK_V1(PinCodeConfirmed, bool)
    CORVANE_CALLBACK_V0(PinCodeSendSucceeded)
    CORVANE_CALLBACK_V0(PinCodeSendFailed)
    CORVANE_CALLBACK_V1(Enabled, bool)
    CORVANE_CALLBACK_V1(RetrievalEmailChanged, const std::wstring&)
    CORVANE_CALLBACK_V1(SecurityPinChanged, const std::wstring&)
    CORVANE_CALLBACK_V0(PinCodeSetupRequested)
};

typedef PinCodeServerCallBackImpl<PinCodeCallBackImplTag> PinCodeServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
