#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcApplicationUpdater.h"

namespace CorvaneCommon {
namespace Detail {

struct ApplicationUpdaterCallBackImplTag {};

// The callback object of `IRpcApplicationUpdaterSignal`: each callback raises its own signal on the user-interface
// thread.
template <class Tag>
class ApplicationUpdaterServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V3(NewVersionAvailable, const std::vector<::CorvaneServiceKernel::InstallerComponent>&,
                        const std::wstring&, bool)
};

typedef ApplicationUpdaterServerCallBackImpl<ApplicationUpdaterCallBackImplTag> ApplicationUpdaterServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
