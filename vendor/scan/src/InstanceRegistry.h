#pragma once

#include "ScannerInstance.h"

#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace ScanEngine {

// The live engine instances of the process. Every entry point checks the handle it is given against it, so a
// stale or foreign handle is refused instead of followed, and an instance cannot be destroyed while a scan call
// runs on it. One lock guards the set and every instance's options and callbacks; it is never held while a scan
// runs or a callback is called.
class InstanceRegistry {
  public:
    static InstanceRegistry& Get();

    std::int32_t Create(CThreatScannerStruct** instance);
    // THREAT_SCANNER_BUSY while a scan call runs on the instance.
    std::int32_t Destroy(CThreatScannerStruct* instance);

    // Runs change(instance) under the lock when the handle is live; THREAT_SCANNER_INVALID_HANDLE otherwise.
    template <class Change>
    std::int32_t With(CThreatScannerStruct* instance, Change change) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!instances_.count(instance)) return THREAT_SCANNER_INVALID_HANDLE;
        return change(*instance);
    }

    // Marks the instance as running a scan call and copies what the call needs. THREAT_SCANNER_BUSY when a call
    // already runs on it.
    std::int32_t BeginScan(CThreatScannerStruct* instance, ScanSettings& settings);
    // Ends the call: its stop request goes with it.
    void EndScan(CThreatScannerStruct* instance);

  private:
    std::mutex mutex_;
    std::unordered_set<CThreatScannerStruct*> instances_;
};

// Begins a scan call on construction and ends it on destruction.
class ActiveScan {
  public:
    explicit ActiveScan(CThreatScannerStruct* instance);
    ~ActiveScan();
    ActiveScan(const ActiveScan&) = delete;
    ActiveScan& operator=(const ActiveScan&) = delete;

    std::int32_t Result() const { return result_; }
    const ScanSettings& Settings() const { return settings_; }

  private:
    CThreatScannerStruct* instance_;
    ScanSettings settings_;
    std::int32_t result_;
};

}  // namespace ScanEngine
