#pragma once

#include "PhishingList.h"
#include "VendorSdk/OnlineThreats.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

namespace OnlineThreatsEngine {

// The engine of the process: the list in force.
//
// Threads: every entry point may run on any thread at once. mutex_ guards only the pointer to the list; a scan
// copies the pointer and judges on that list with no lock held, so a start that puts another list in force never
// waits for a scan, and the scan finishes on the list it began with (which lives until its last scan ends).
class Engine {
  public:
    static Engine& Instance();

    std::int32_t Initialize(const _InitParams* params);
    std::int32_t Uninitialize();
    std::int32_t Scan(std::string_view page, const char16_t* url, _ScanResults* results);

    // Only the first MaximumPage bytes of a page file are judged.
    static constexpr std::size_t MaximumPage = 64u << 20;

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<const PhishingList> list_;
};

}  // namespace OnlineThreatsEngine
