#include "FakeOnlineThreatsEngine.h"

#include "CorvaneCommon/Visibility.h"
#include "StringHelper/StringHelper.h"
#include "VendorSdk/OnlineThreats.h"

namespace {

FakeOnlineThreatsControl& Control() {
    static FakeOnlineThreatsControl control;
    return control;
}

std::string Narrow(const char16_t* text) {
    return text ? StringHelper::ToNarrow(StringHelper::FromUtf16(text)) : std::string("(null)");
}

std::int32_t Scan(std::uint32_t count, const char16_t* url, _ScanResults* results) {
    FakeOnlineThreatsControl& control = Control();
    {
        std::lock_guard<std::mutex> lock(control.mutex);
        control.urlGiven = url != nullptr;
        control.url = Narrow(url);
        control.count = count;
    }
    if (control.scanResult != 0) return control.scanResult;
    results->verdict = control.verdict;
    return 0;
}

}  // namespace

CORVANE_EXPORT FakeOnlineThreatsControl* FakeOnlineThreatsEngine_Control() { return &Control(); }

CORVANE_EXPORT std::int32_t BDOnlineThreats_Initialize(const _InitParams* params) {
    FakeOnlineThreatsControl& control = Control();
    std::lock_guard<std::mutex> lock(control.mutex);
    control.definitionsPath = Narrow(params->definitionsPath);
    control.signaturePath = Narrow(params->signaturePath);
    control.temporaryPath = Narrow(params->temporaryPath);
    control.reservedZero = params->size == sizeof(_InitParams) && params->reserved2 == 0 && params->reserved3 == 0;
    return control.initializeResult;
}

CORVANE_EXPORT std::int32_t BDOnlineThreats_Uninitialize() {
    ++Control().uninitializeCalls;
    return Control().uninitializeResult;
}

CORVANE_EXPORT std::int32_t BDOnlineThreats_ScanBuffer(const void*, std::uint32_t count, const char16_t* url,
                                                       _ScanResults* results) {
    return Scan(count, url, results);
}

CORVANE_EXPORT std::int32_t BDOnlineThreats_ScanPath(const char16_t*, const char16_t* url, _ScanResults* results) {
    return Scan(0, url, results);
}
