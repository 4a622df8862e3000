#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcQuarantine.h"

namespace CorvaneCommon {
namespace Detail {

struct QuarantineCallBackImplTag {};

// The callback object of `IRpcQuarantineSignal`: each callback raises its own signal on the user-interface thread.
template <class Tag>
class QuarantineServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V1(RecordsDeleted, const std::vector<std::wstring>&)
    CORVANE_CALLBACK_V0(AllRecordsDeleted)
    CORVANE_CALLBACK_V1(TotalRecordsCount, std::uint64_t)
};

typedef QuarantineServerCallBackImpl<QuarantineCallBackImplTag> QuarantineServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
