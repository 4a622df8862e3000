/*
 * Turns the web protection service's callbacks into signals for switches, presets and the excluded
 * addresses of a preset. A sender calls a callback by its name, and the slots attached through the
 * matching Connect method receive its arguments.
 */
#pragma once

#include "CorvaneCommon/Detail/CallBackBase.h"
#include "CorvaneServiceKernel/IRpcWebProtection.h"

namespace CorvaneCommon {
namespace Detail {

struct WebProtectionCallBackImplTag {};

// The callback object of `IRpcWebProtectionSignal`: each callback raises its own signal on the user-interface thread.
template <class Tag>
class WebProtectionServerCallBackImpl : public CallBackBase {
    // The class has no access specifier of its own, so the public access to the Connect methods
    // has to come from the macros. Initialized and Enabled are separate signals from
    // MalwareScannerInitialized and MalwareScannerEnabled; a slot on one hears nothing of the
    // other.
    CORVANE_CALLBACK_V1(Initialized, bool)
    CORVANE_CALLBACK_V1(Enabled, bool)
    CORVANE_CALLBACK_V1(PhishingDetectionEnabled, bool)
    CORVANE_CALLBACK_V1(AdultContentDetectionEnabled, bool)
    CORVANE_CALLBACK_V1(CurrentPresetChanged, const std::wstring&)
    CORVANE_CALLBACK_V1(PresetAdded, const std::wstring&)
    CORVANE_CALLBACK_V1(PresetRemoved, const std::wstring&)
    CORVANE_CALLBACK_V1(PresetUpdated, const std::wstring&)
    CORVANE_CALLBACK_V2(ExcludeUrlsAdded, const std::wstring&, const std::vector<CorvaneParentalControl::ExcludeUrl>&)
    CORVANE_CALLBACK_V2(ExcludeUrlsDeleted, const std::wstring&, const std::vector<std::uint64_t>&)
    CORVANE_CALLBACK_V1(ExcludeUrlsCleared, const std::wstring&)
    CORVANE_CALLBACK_V1(MalwareScannerEnabled, bool)
    CORVANE_CALLBACK_V1(MalwareUrlsDetectionEnabled, bool)
    CORVANE_CALLBACK_V1(ScanArchivesEnabled, bool)
    CORVANE_CALLBACK_V1(ScanPackedEnabled, bool)
    CORVANE_CALLBACK_V1(SmartScanEnabled, bool)
    CORVANE_CALLBACK_V1(DeepScanEnabled, bool)
    CORVANE_CALLBACK_V1(MalwareScannerInitialized, bool)
};

typedef WebProtectionServerCallBackImpl<WebProtectionCallBackImplTag> WebProtectionServerCallBack;

}  // namespace Detail
}  // namespace CorvaneCommon
