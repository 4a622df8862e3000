/*
 * Tracks the live instances in a set and lets one scan call at a time run on each. BeginScan
 * raises the instance's scanning flag and hands over a copy of its settings, EndScan lowers it,
 * and ActiveScan pairs the two by scope.
 */
#include "InstanceRegistry.h"

#include <memory>

namespace ScanEngine {

InstanceRegistry& InstanceRegistry::Get() {
    static InstanceRegistry registry;
    return registry;
}

std::int32_t InstanceRegistry::Create(CThreatScannerStruct** instance) {
    auto made = std::make_unique<CThreatScannerStruct>();
    std::lock_guard<std::mutex> lock(mutex_);
    // Inserted while made still owns the instance, so it is freed if the insertion throws.
    instances_.insert(made.get());
    *instance = made.release();
    return THREAT_SCANNER_SUCCESS;
}

std::int32_t InstanceRegistry::Destroy(CThreatScannerStruct* instance) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!instances_.count(instance)) return THREAT_SCANNER_INVALID_HANDLE;
        if (instance->scanning.load()) return THREAT_SCANNER_BUSY;
        instances_.erase(instance);
    }
    // Once erased, the handle is refused by other calls, so deleting needs no lock.
    delete instance;
    return THREAT_SCANNER_SUCCESS;
}

std::int32_t InstanceRegistry::BeginScan(CThreatScannerStruct* instance, ScanSettings& settings) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!instances_.count(instance)) return THREAT_SCANNER_INVALID_HANDLE;
    if (instance->scanning.load()) return THREAT_SCANNER_BUSY;
    instance->scanning.store(true);
    // A stop requested before this call began is dropped.
    instance->stopRequested.store(false);
    settings.options = instance->options;
    settings.scanCallback = instance->scanCallback;
    settings.scanContext = instance->scanContext;
    settings.passwordCallback = instance->passwordCallback;
    settings.passwordContext = instance->passwordContext;
    return THREAT_SCANNER_SUCCESS;
}

void InstanceRegistry::EndScan(CThreatScannerStruct* instance) {
    std::lock_guard<std::mutex> lock(mutex_);
    instance->stopRequested.store(false);
    instance->scanning.store(false);
}

// BeginScan fills settings_, so that member must stay declared before result_.
ActiveScan::ActiveScan(CThreatScannerStruct* instance)
    : instance_(instance), result_(InstanceRegistry::Get().BeginScan(instance, settings_)) {}

ActiveScan::~ActiveScan() {
    // A refused call must not end the scan that made it busy, nor touch an invalid handle.
    if (result_ == THREAT_SCANNER_SUCCESS) InstanceRegistry::Get().EndScan(instance_);
}

}  // namespace ScanEngine
