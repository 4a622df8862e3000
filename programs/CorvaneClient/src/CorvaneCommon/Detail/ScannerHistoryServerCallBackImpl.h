#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"

namespace CorvaneCommon {
namespace Detail {

struct ScannerHistoryCallBackImplTag {};

// The callback object of `IRpcScannerHistorySignal`: each callback raises its own signal on the user-interface thread.
template <class Tag>
class ScannerHistoryServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V0(AllReportsDeleted)
    CORVANE_CALLBACK_V1(ReportsDeleted, const std::vector<std::uint64_t>&)
    CORVANE_CALLBACK_V1(ReportAdded, std::uint64_t)
    CORVANE_CALLBACK_V2(InfectedObjectScanActionChanged, std::uint64_t, CorvaneAntiMalwareEngine::ScanAction::Enum)
    CORVANE_CALLBACK_V2(NonProcessedInfectedObjectsScanActionChanged, std::uint64_t,
                        CorvaneAntiMalwareEngine::ScanAction::Enum)
};

typedef ScannerHistoryServerCallBackImpl<ScannerHistoryCallBackImplTag> ScannerHistoryServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
