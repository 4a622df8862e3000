#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdater.h"

namespace CorvaneCommon {
namespace Detail {

struct DefinitionsUpdaterCallBackImplTag {};

// The callback object of `IRpcDefinitionsUpdaterSignal`: each callback raises its own signal on the user-interface
// thread.
template <class Tag>
class DefinitionsUpdaterServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V0(NoUpdate)
    CORVANE_CALLBACK_V1(Started, CorvaneDefinitionsUpdater::Mode::Enum)
    CORVANE_CALLBACK_V0(Busy)
    CORVANE_CALLBACK_V0(Stopped)
    CORVANE_CALLBACK_V1(Downloading, const ::CorvaneServiceKernel::DefinitionsUpdaterProgress&)
    CORVANE_CALLBACK_V0(Applying)
    CORVANE_CALLBACK_V0(Failed)
    CORVANE_CALLBACK_V0(Done)
};

typedef DefinitionsUpdaterServerCallBackImpl<DefinitionsUpdaterCallBackImplTag> DefinitionsUpdaterServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
