/*
 * Exports the engine's C entry points and answers each one from a single control block, which a
 * test fills beforehand and reads afterwards. Results and counters in the block are atomics, while
 * its strings and lists are used under its mutex. Both scan entry points end in one helper that
 * writes the preset verdict, header and URLs into the caller's parameters. A URL block is
 * allocated first, filled by a scan and then freed with everything the scan hung on it. Two build
 * macros leave out the allocation pair or the settings call, which gives libraries that lack those
 * entry points.
 */
#include "FakeAntispamEngine.h"

#include "CorvaneCommon/Visibility.h"
#include "StringHelper/StringHelper.h"
#include "VendorSdk/Antispam.h"

#include <cstdlib>
#include <cstring>

namespace {

// The block is built on the first call and then lives as long as the loaded library, so counters
// and lists add up across directors until a test clears them.
FakeAntispamControl& Control() {
    static FakeAntispamControl control;
    return control;
}

std::string Narrow(const char16_t* text) { return StringHelper::ToNarrow(StringHelper::FromUtf16(text)); }

// The copy includes the terminating zero and comes from malloc, because BDAntispamSDK_Free
// releases each URL with free.
char* Copy(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

std::int32_t Scan(std::int32_t* flags, _ScanParams* params) {
    FakeAntispamControl& control = Control();
    ++control.scanCalls;
    const std::int32_t result = control.scanResult;
    // On a failure code the flags and parameters keep whatever the caller put there; just the call
    // counter has moved.
    if (result != 0) return result;
    *flags = control.flags;
    params->threatLevel = control.threatLevel;
    std::lock_guard<std::mutex> lock(control.mutex);
    // At most the array size minus one characters are copied, and the last byte is left as the
    // caller set it, so it must be zero for a header that fills the array. The length below is
    // measured on the stored text and therefore matches a shortened header.
    std::strncpy(params->addedHeader, control.addedHeader.c_str(), sizeof(params->addedHeader) - 1);
    params->addedHeaderLength = static_cast<std::uint32_t>(std::strlen(params->addedHeader));
    // A caller without a URL block passes null and gets no URLs. With an empty preset list the
    // block keeps its null array and zero count.
    if (params->urls && !control.urls.empty()) {
        params->urls->urls = static_cast<char**>(std::calloc(control.urls.size(), sizeof(char*)));
        // The count doubles as the write index. It starts at zero because the block comes from
        // calloc, and it ends as the number of strings to free.
        for (const std::string& url : control.urls) params->urls->urls[params->urls->count++] = Copy(url);
    }
    return 0;
}

}  // namespace

CORVANE_EXPORT FakeAntispamControl* FakeAntispamEngine_Control() { return &Control(); }

CORVANE_EXPORT std::int32_t BDAntispamSDK_Initialize(const _InitParams* params) {
    FakeAntispamControl& control = Control();
    ++control.initializeCalls;
    {
        // The folder is recorded even when the preset result is a failure, so refused folders
        // appear in the list too.
        std::lock_guard<std::mutex> lock(control.mutex);
        control.initializedFolders.push_back(Narrow(params->definitionsPath));
    }
    return control.initializeResult;
}

CORVANE_EXPORT std::int32_t BDAntispamSDK_Uninitialize() {
    ++Control().uninitializeCalls;
    return Control().uninitializeResult;
}

CORVANE_EXPORT std::int32_t BDAntispamSDK_ScanBuffer(const void*, std::uint32_t*, std::int32_t* flags,
                                                     _ScanParams* params) {
    return Scan(flags, params);
}

CORVANE_EXPORT std::int32_t BDAntispamSDK_ScanPath(const char16_t* path, std::int32_t* flags, _ScanParams* params) {
    {
        // The inner scope gives the mutex back before Scan, which locks the same non-recursive
        // mutex and would otherwise deadlock.
        std::lock_guard<std::mutex> lock(Control().mutex);
        Control().scannedPaths.push_back(Narrow(path));
    }
    return Scan(flags, params);
}

#if !defined(FAKE_ANTISPAM_WITHOUT_ALLOC)
CORVANE_EXPORT void* BDAntispamSDK_Alloc(std::int32_t kind) {
    // Other kinds give null and are not counted, so blocksAllocated counts requests for URL blocks
    // alone.
    if (kind != BDANTISPAM_ALLOC_EXTR_URLS_INFO) return nullptr;
    ++Control().blocksAllocated;
    return std::calloc(1, sizeof(_ExtrUrlsInfo));
}

CORVANE_EXPORT void BDAntispamSDK_Free(void* block, std::int32_t kind) {
    // The same kind check as in the allocation, so the two counters agree once each block has been
    // returned.
    if (!block || kind != BDANTISPAM_ALLOC_EXTR_URLS_INFO) return;
    ++Control().blocksFreed;
    auto* info = static_cast<_ExtrUrlsInfo*>(block);
    // Strings go first, then the array, then the block, since each step reads a pointer held by
    // the next. A block without URLs has a null array, which free accepts.
    for (std::uint32_t i = 0; i < info->count; ++i) std::free(info->urls[i]);
    std::free(info->urls);
    std::free(info);
}
#endif

#if !defined(FAKE_ANTISPAM_WITHOUT_SET_SETTINGS)
CORVANE_EXPORT std::int32_t BDAntispamSDK_SetSettings(const char16_t* name, const char16_t* value) {
    FakeAntispamControl& control = Control();
    // Recorded under the lock together with the answer, so the order of the record is the order of the calls.
    std::lock_guard<std::mutex> lock(control.mutex);
    const std::int32_t result = control.setSettingsResult;
    // A refused setting is left out of the record, so the last entry is the value the engine last
    // accepted.
    if (result == 0) control.settings.push_back(Narrow(name) + "=" + Narrow(value));
    return result;
}
#endif
