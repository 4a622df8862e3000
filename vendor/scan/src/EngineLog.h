#pragma once

#include "VendorSdk/ThreatScanner.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace ScanEngine {

// The engine's log: lines go to the callback the host registered (ThreatScanner_SetLogCallback), or nowhere.
// Threads: any thread writes at any time; mutex_ guards the callback and its context, which are copied under it
// and called after it is released, so a slow host never holds up another thread's line or a new registration.
class EngineLog {
  public:
    static constexpr std::uint32_t Debug = 1000;
    static constexpr std::uint32_t Information = 2000;
    static constexpr std::uint32_t Warning = 3000;
    static constexpr std::uint32_t Error = 4000;

    static EngineLog& Get();

    void SetCallback(ThreatScannerLogCallback callback, void* context);
    // The text is bytes (UTF-8, or a file name's own bytes).
    void Write(std::uint32_t level, const std::string& message) const;

  private:
    EngineLog() = default;

    mutable std::mutex mutex_;
    ThreatScannerLogCallback callback_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace ScanEngine
