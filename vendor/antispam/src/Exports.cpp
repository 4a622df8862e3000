// The engine's entry points, bound by name by the anti-spam module.

#include "CorvaneCommon/Visibility.h"
#include "Engine.h"
#include "RuleFile.h"

#include <cstdlib>
#include <string>

using AntispamEngine::Engine;

CORVANE_EXPORT std::int32_t BDAntispamSDK_Initialize(const _InitParams* params) {
    return Engine::Instance().Initialize(params);
}

CORVANE_EXPORT std::int32_t BDAntispamSDK_Uninitialize() { return Engine::Instance().Uninitialize(); }

CORVANE_EXPORT std::int32_t BDAntispamSDK_ScanBuffer(const void* buffer, std::uint32_t* size, std::int32_t* resultFlags,
                                                     _ScanParams* params) {
    // The size is read and not written back. A null buffer with size 0 passes as an empty message.
    if (!size || (!buffer && *size > 0)) return BDANTISPAM_ERROR_INVALIDPARAMETER;
    return Engine::Instance().Scan(std::string_view(static_cast<const char*>(buffer), buffer ? *size : 0), resultFlags,
                                   params);
}

CORVANE_EXPORT std::int32_t BDAntispamSDK_ScanPath(const char16_t* path, std::int32_t* resultFlags,
                                                   _ScanParams* params) {
    if (!path) return BDANTISPAM_ERROR_INVALIDPARAMETER;
    std::string message;
    // With whole as false, a file over the limit is read up to it and judged on that part, as a
    // long buffer is.
    if (!VendorRuleText::ReadRegularFile(VendorRuleText::PathFromUtf16(path), Engine::MaximumMessage, false, message))
        return BDANTISPAM_ERROR_FILE_ACCESS;
    return Engine::Instance().Scan(message, resultFlags, params);
}

CORVANE_EXPORT void* BDAntispamSDK_Alloc(std::int32_t kind) {
    // Zeroed memory makes the links pointer null and the count 0, which ReportLinks relies on when
    // it frees old links. The size field starts at 0 too, so the caller has to set it before a
    // scan puts links here.
    return kind == BDANTISPAM_ALLOC_EXTR_URLS_INFO ? std::calloc(1, sizeof(_ExtrUrlsInfo)) : nullptr;
}

CORVANE_EXPORT void BDAntispamSDK_Free(void* block, std::int32_t kind) {
    if (!block || kind != BDANTISPAM_ALLOC_EXTR_URLS_INFO) return;
    // The links go first, since the block holds the pointer to them.
    Engine::FreeLinks(*static_cast<_ExtrUrlsInfo*>(block));
    std::free(block);
}

CORVANE_EXPORT std::int32_t BDAntispamSDK_SetSettings(const char16_t* name, const char16_t* value) {
    return Engine::Instance().SetSetting(name, value);
}
