#pragma once

#include "InstanceOptions.h"
#include "VendorSdk/ThreatScanner.h"

#include <atomic>
#include <string>
#include <vector>

// One engine instance, the opaque handle of the C interface. The instance registry's lock guards the options and
// the callbacks; `scanning` and `stopRequested` change under that lock too but are read without it; the threat
// name belongs to the thread that runs the instance's scan call.
struct CThreatScannerStruct {
    ScanEngine::InstanceOptions options;
    ThreatScannerScanCallback2 scanCallback = nullptr;
    void* scanContext = nullptr;
    ThreatScannerPasswordCallback passwordCallback = nullptr;
    void* passwordContext = nullptr;

    std::atomic<bool> scanning{false};
    std::atomic<bool> stopRequested{false};

    // What the last scan call answered as threat name; the caller reads it after the call returns. A call of
    // several files answers one name each.
    std::u16string threatName;
    std::vector<std::u16string> threatNames;
};

namespace ScanEngine {

// What a scan call takes from its instance when it starts; later changes apply to the next call.
struct ScanSettings {
    InstanceOptions options;
    ThreatScannerScanCallback2 scanCallback = nullptr;
    void* scanContext = nullptr;
    ThreatScannerPasswordCallback passwordCallback = nullptr;
    void* passwordContext = nullptr;
};

}  // namespace ScanEngine
