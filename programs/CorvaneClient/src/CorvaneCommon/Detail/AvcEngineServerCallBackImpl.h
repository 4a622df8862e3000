#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcAvcEngine.h"

namespace CorvaneCommon {
namespace Detail {

struct AvcEngineCallBackImplTag {};

// The callback object of `IRpcAvcEngineSignal`: each callback raises its own signal on the user-interface thread.
template <class Tag>
class AvcEngineServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V1(Enabled, bool)
    CORVANE_CALLBACK_V7(ExploitAlert, const std::wstring&, const std::wstring&, const std::wstring&,
                        const std::wstring&, bool, bool, CorvaneAvcEngine::ExploitAction::Enum)
    CORVANE_CALLBACK_V2(InfectedProcessKilled, std::uint32_t, const std::wstring&)
    CORVANE_CALLBACK_V1(Initialized, bool)
};

typedef AvcEngineServerCallBackImpl<AvcEngineCallBackImplTag> AvcEngineServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
