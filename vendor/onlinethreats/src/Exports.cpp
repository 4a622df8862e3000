// The engine's entry points, bound by name by the anti-phishing module.

#include "CorvaneCommon/Visibility.h"
#include "Engine.h"
#include "RuleFile.h"

#include <string>

using OnlineThreatsEngine::Engine;

CORVANE_EXPORT std::int32_t BDOnlineThreats_Initialize(const _InitParams* params) {
    return Engine::Instance().Initialize(params);
}

CORVANE_EXPORT std::int32_t BDOnlineThreats_Uninitialize() { return Engine::Instance().Uninitialize(); }

CORVANE_EXPORT std::int32_t BDOnlineThreats_ScanBuffer(const void* bytes, std::uint32_t count, const char16_t* url,
                                                       _ScanResults* results) {
    if (!bytes && count > 0) return BDONLINETHREATS_ERROR_INVALIDPARAMETER;
    return Engine::Instance().Scan(std::string_view(static_cast<const char*>(bytes), bytes ? count : 0), url, results);
}

CORVANE_EXPORT std::int32_t BDOnlineThreats_ScanPath(const char16_t* path, const char16_t* url, _ScanResults* results) {
    if (!path) return BDONLINETHREATS_ERROR_INVALIDPARAMETER;
    std::string page;
    if (!VendorRuleText::ReadRegularFile(VendorRuleText::PathFromUtf16(path), Engine::MaximumPage, false, page))
        return BDONLINETHREATS_ERROR_FILE_ACCESS;
    return Engine::Instance().Scan(page, url, results);
}
