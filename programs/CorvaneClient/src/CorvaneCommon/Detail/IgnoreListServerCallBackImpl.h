#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcIgnoreList.h"

namespace CorvaneCommon {
namespace Detail {

struct IgnoreListCallBackImplTag {};

// The callback object of `IRpcIgnoreListSignal`: each callback raises its own signal on the user-interface thread.
template <class Tag>
class IgnoreListServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V1(ExcludeExtensionsAdded, const std::vector<CorvaneIgnoreList::ExcludeExtension>&)
    CORVANE_CALLBACK_V1(ExcludeExtensionsDeleted, const std::vector<std::uint64_t>&)
    CORVANE_CALLBACK_V0(ExcludeExtensionsCleared)
    CORVANE_CALLBACK_V1(ExcludePathsAdded, const std::vector<CorvaneIgnoreList::ExcludePath>&)
    CORVANE_CALLBACK_V1(ExcludePathsDeleted, const std::vector<std::uint64_t>&)
    CORVANE_CALLBACK_V0(ExcludePathsCleared)
};

typedef IgnoreListServerCallBackImpl<IgnoreListCallBackImplTag> IgnoreListServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
