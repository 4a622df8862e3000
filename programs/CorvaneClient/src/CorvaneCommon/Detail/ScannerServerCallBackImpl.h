/*
 * Turns the scanner service's callbacks into signals that client code can subscribe to. Each macro
 * line names a callback and its argument types, and a slot is attached through the matching
 * Connect method, for example ConnectScanStopped for ScanStopped. A callback that arrives before a
 * slot is connected is not replayed to it.
 */
#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcScanner.h"

namespace CorvaneCommon {
namespace Detail {

struct ScannerCallBackImplTag {};

// The callback object of `IRpcScannerSignal`: each callback raises its own signal on the user-interface thread.
template <class Tag>
class ScannerServerCallBackImpl : public CallBackBase {
    // The digit in the macro's name counts the argument types after the callback's name. A type
    // with a comma in its template arguments would be split by the preprocessor and not fit.
    CORVANE_CALLBACK_V1(Initialized, bool)
    CORVANE_CALLBACK_V0(ScannerBusy)
    CORVANE_CALLBACK_V1(ConfigurationChanged, CorvaneCommon::ScanType::Enum)
    CORVANE_CALLBACK_V2(ScanPathsAdded, CorvaneCommon::ScanType::Enum, const std::vector<CorvaneScanner::ScanPath>&)
    CORVANE_CALLBACK_V2(ScanPathsDeleted, CorvaneCommon::ScanType::Enum, const std::vector<std::uint64_t>&)
    CORVANE_CALLBACK_V1(ScanPathsCleared, CorvaneCommon::ScanType::Enum)
    CORVANE_CALLBACK_V2(ScanStarted, CorvaneCommon::ScanMode::Enum, CorvaneCommon::ScanType::Enum)
    CORVANE_CALLBACK_V1(ScanProgressChanged, const ::CorvaneServiceKernel::ScannerProgress&)
    CORVANE_CALLBACK_V0(ScanPaused)
    CORVANE_CALLBACK_V0(ScanResumed)
    CORVANE_CALLBACK_V1(ScanStopped, std::uint64_t)
    CORVANE_CALLBACK_V1(ScanDone, std::uint64_t)
    CORVANE_CALLBACK_V0(ScanFailed)
    CORVANE_CALLBACK_V0(ScanReseted)
    CORVANE_CALLBACK_V0(CleanStarted)
    CORVANE_CALLBACK_V1(CleanProgressChanged, const ::CorvaneServiceKernel::ScannerProgress&)
    CORVANE_CALLBACK_V0(CleanPaused)
    CORVANE_CALLBACK_V0(CleanResumed)
    CORVANE_CALLBACK_V1(CleanStopped, std::uint64_t)
    CORVANE_CALLBACK_V1(CleanDone, std::uint64_t)
    CORVANE_CALLBACK_V0(CleanFailed)
    CORVANE_CALLBACK_V0(ThreatDetected)
    CORVANE_CALLBACK_V0(EmailCleanConfirmation)
};

typedef ScannerServerCallBackImpl<ScannerCallBackImplTag> ScannerServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
