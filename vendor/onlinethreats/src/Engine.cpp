#include "Engine.h"

#include "RuleFile.h"
#include "StringHelper/StringHelper.h"

#include <sys/stat.h>

#include <new>
#include <string>

namespace OnlineThreatsEngine {

namespace {

// A list is text: anything this large is no list.
constexpr std::size_t MaximumList = 16u << 20;

}  // namespace

Engine& Engine::Instance() {
    static Engine engine;
    return engine;
}

std::int32_t Engine::Initialize(const _InitParams* params) {
    if (!params || params->size < sizeof(_InitParams) || !params->definitionsPath || !params->signaturePath)
        return BDONLINETHREATS_ERROR_INVALIDPARAMETER;
    if (params->temporaryPath) {
        struct stat status {};
        const std::string temporary = VendorRuleText::PathFromUtf16(params->temporaryPath);
        if (temporary.empty() || ::stat(temporary.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            return BDONLINETHREATS_ERROR_INVALIDPARAMETER;
    }
    const std::string signatures = VendorRuleText::PathFromUtf16(params->signaturePath);
    std::string content, error;
    if (signatures.empty() ||
        !VendorRuleText::ReadRegularFile(signatures + "/phishing.list", MaximumList, true, content))
        return BDONLINETHREATS_ERROR_INVALIDSIGPATH;
    std::shared_ptr<const PhishingList> list = PhishingList::Parse(content, error);
    if (!list) return BDONLINETHREATS_ERROR_INVALIDSIGPATH;
    std::lock_guard<std::mutex> lock(mutex_);
    list_.swap(list);
    return 0;
}

std::int32_t Engine::Uninitialize() {
    std::shared_ptr<const PhishingList> list;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!list_) return BDONLINETHREATS_ERROR_INIT_REQUIRED;
    // Released after the lock, by the last scan that still holds it.
    list.swap(list_);
    return 0;
}

std::int32_t Engine::Scan(std::string_view page, const char16_t* url, _ScanResults* results) {
    if (!url || !results || results->size < sizeof(_ScanResults)) return BDONLINETHREATS_ERROR_INVALIDPARAMETER;
    std::shared_ptr<const PhishingList> list;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        list = list_;
    }
    if (!list) return BDONLINETHREATS_ERROR_INIT_REQUIRED;
    try {
        results->verdict = list->Judge(page, StringHelper::ToNarrow(StringHelper::FromUtf16(url)));
        return 0;
    } catch (const std::bad_alloc&) {
        return BDONLINETHREATS_ERROR_NO_MEMORY;
    } catch (const std::exception&) {
        return BDONLINETHREATS_ERROR_UNEXPECTED;
    }
}

}  // namespace OnlineThreatsEngine
