/*
 * Loads a rule list from disk, judges messages on it and writes the outcome into the caller's C
 * structures. One process-wide object holds a shared pointer to the list and the points threshold.
 * Scans need a successful Initialize first and fail again after Uninitialize, while the threshold
 * can be set at any time and applies from the next scan on.
 */
#include "Engine.h"

#include "RuleFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace AntispamEngine {

namespace {

// A rule list is text: anything this large is no rule list.
constexpr std::size_t MaximumRuleFile = 16u << 20;

// The block must come in zeroed or filled by an earlier scan, because what it holds is freed
// first. count goes up after a copy is stored, so when memory runs out the block keeps a shorter
// list that FreeLinks can still free.
void ReportLinks(const std::vector<std::string>& links, _ExtrUrlsInfo& info) {
    Engine::FreeLinks(info);
    if (links.empty()) return;
    info.urls = static_cast<char**>(std::calloc(links.size(), sizeof(char*)));
    if (!info.urls) return;
    for (const std::string& link : links) {
        char* copy = static_cast<char*>(std::malloc(link.size() + 1));
        if (!copy) return;
        std::memcpy(copy, link.c_str(), link.size() + 1);
        info.urls[info.count++] = copy;
    }
}

}  // namespace

void Engine::FreeLinks(_ExtrUrlsInfo& info) {
    for (std::uint32_t i = 0; info.urls && i < info.count; ++i) std::free(info.urls[i]);
    std::free(info.urls);
    info.urls = nullptr;
    info.count = 0;
}

Engine& Engine::Instance() {
    static Engine engine;
    return engine;
}

std::shared_ptr<const RuleSet> Engine::Rules() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rules_;
}

std::int32_t Engine::Initialize(const _InitParams* params) {
    if (!params || params->size < sizeof(_InitParams) || !params->definitionsPath)
        return BDANTISPAM_ERROR_INVALIDPARAMETER;
    const std::string folder = VendorRuleText::PathFromUtf16(params->definitionsPath);
    std::string content, error;
    // An empty folder is refused here, as the path would otherwise become /antispam.rules at the
    // root.
    if (folder.empty() || !VendorRuleText::ReadRegularFile(folder + "/antispam.rules", MaximumRuleFile, true, content))
        return BDANTISPAM_ERROR_INVALIDSIGPATH;
    std::shared_ptr<const RuleSet> rules = RuleSet::Parse(content, error);
    if (!rules) return BDANTISPAM_ERROR_INVALIDSIGPATH;
    // Parsing is done before the lock is taken, and a list that fails leaves the old one in force.
    // The swap moves the old list into a local declared before the lock, so it is released after
    // unlocking.
    std::lock_guard<std::mutex> lock(mutex_);
    rules_.swap(rules);
    return 0;
}

std::int32_t Engine::Uninitialize() {
    std::shared_ptr<const RuleSet> rules;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!rules_) return BDANTISPAM_ERROR_INIT_REQUIRED;
    // Released after the lock, by the last scan that still holds it.
    rules.swap(rules_);
    return 0;
}

std::int32_t Engine::Scan(std::string_view message, std::int32_t* resultFlags, _ScanParams* params) {
    if (!resultFlags || !params || params->size < sizeof(_ScanParams)) return BDANTISPAM_ERROR_INVALIDPARAMETER;
    const std::shared_ptr<const RuleSet> rules = Rules();
    if (!rules) return BDANTISPAM_ERROR_INIT_REQUIRED;
    try {
        const Verdict verdict =
            rules->Judge(message.substr(0, std::min(message.size(), MaximumMessage)), threshold_.load());
        *resultFlags = verdict.flags;
        const int written = std::snprintf(params->addedHeader, sizeof(params->addedHeader), "X-Corvane-Spam-Score: %d",
                                          static_cast<int>(verdict.points));
        // snprintf returns the length the full text would have had, so it is cut to what fits
        // before the terminating zero.
        params->addedHeaderLength = static_cast<std::uint32_t>(
            std::min<std::size_t>(written < 0 ? 0 : written, sizeof(params->addedHeader) - 1));
        params->threatLevel = verdict.points;
        if (params->urls && params->urls->size >= sizeof(_ExtrUrlsInfo)) ReportLinks(verdict.links, *params->urls);
        return 0;
    } catch (const std::bad_alloc&) {
        return BDANTISPAM_ERROR_NO_MEMORY;
    } catch (const std::exception&) {
        return BDANTISPAM_ERROR_UNEXPECTED;
    }
}

std::int32_t Engine::SetSetting(const char16_t* name, const char16_t* value) {
    if (!name || !value || std::u16string_view(name) != BDANTISPAM_SETTING_AGGRESSIVITY_LEVEL)
        return BDANTISPAM_ERROR_INVALIDPARAMETER;
    // A higher level needs fewer points for spam: a message with 5 points passes at levels 0 and 4
    // (thresholds 9 and 6) and is flagged at level 9 (threshold 3). Other values leave the
    // threshold as it was.
    const std::u16string_view level(value);
    if (level == u"0")
        threshold_ = 9;
    else if (level == u"4")
        threshold_ = 6;
    else if (level == u"9")
        threshold_ = 3;
    else
        return BDANTISPAM_ERROR_INVALIDPARAMETER;
    return 0;
}

}  // namespace AntispamEngine
