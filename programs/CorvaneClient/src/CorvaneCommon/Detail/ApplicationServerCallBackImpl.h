#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcApplication.h"

namespace CorvaneCommon {
namespace Detail {

struct ApplicationServerCallBackImplTag {};

// The callback object of `IRpcApplicationSignal`: each callback raises its own signal on the user-interface thread.
template <class Tag>
class ApplicationServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V1(Restore, const std::wstring&)
    CORVANE_CALLBACK_V0(Close)
    CORVANE_CALLBACK_V1(RequestLocaleChange, std::uint64_t)
    CORVANE_CALLBACK_V1(ShowPageRequest, ::CorvaneServiceKernel::Page::Enum)
    CORVANE_CALLBACK_V2(ShowLightboxRequest, ::CorvaneServiceKernel::Lightbox::Enum, bool)
};

typedef ApplicationServerCallBackImpl<ApplicationServerCallBackImplTag> ApplicationServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
