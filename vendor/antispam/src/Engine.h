#pragma once

#include "RuleSet.h"
#include "VendorSdk/Antispam.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace AntispamEngine {

// The engine of the process: the rule list in force and the aggressiveness level.
//
// Threads: every entry point may run on any thread at once. mutex_ guards only the pointer to the rule list; a scan
// copies the pointer and judges on that list with no lock held, so a start that puts another list in force never
// waits for a scan, and the scan finishes on the list it began with (which lives until its last scan ends).
class Engine {
  public:
    static Engine& Instance();

    std::int32_t Initialize(const _InitParams* params);
    std::int32_t Uninitialize();
    std::int32_t Scan(std::string_view message, std::int32_t* resultFlags, _ScanParams* params);
    std::int32_t SetSetting(const char16_t* name, const char16_t* value);

    // Frees the links a scan put into the block (not the block).
    static void FreeLinks(_ExtrUrlsInfo& info);

    // Only the first MaximumMessage bytes of a message are judged.
    static constexpr std::size_t MaximumMessage = 64u << 20;

  private:
    std::shared_ptr<const RuleSet> Rules() const;

    mutable std::mutex mutex_;
    std::shared_ptr<const RuleSet> rules_;
    std::atomic<std::int32_t> threshold_{6};
};

}  // namespace AntispamEngine
