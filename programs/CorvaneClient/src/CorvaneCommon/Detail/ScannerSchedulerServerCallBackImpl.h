#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcScannerScheduler.h"

namespace CorvaneCommon {
namespace Detail {

struct ScannerSchedulerCallBackImplTag {};

// The callback object of `IRpcScannerSchedulerSignal`: each callback raises its own signal on the user-interface
// thread.
template <class Tag>
class ScannerSchedulerServerCallBackImpl : public CallBackBase {
    CORVANE_CALLBACK_V1(Initialized, bool)
    CORVANE_CALLBACK_V1(Enabled, bool)
    CORVANE_CALLBACK_V1(PeriodChanged, CorvaneScannerScheduler::Period::Enum)
    CORVANE_CALLBACK_V1(ScanTypeChanged, CorvaneCommon::ScanType::Enum)
    CORVANE_CALLBACK_V1(ScanTimeChanged, const std::string&)
    CORVANE_CALLBACK_V2(WeekDayEnabled, std::uint64_t, bool)
    CORVANE_CALLBACK_V2(MonthDayEnabled, std::uint64_t, bool)
};

typedef ScannerSchedulerServerCallBackImpl<ScannerSchedulerCallBackImplTag> ScannerSchedulerServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
