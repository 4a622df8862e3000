// An engine stand-in that takes a set time per object: the scan engine library's entry points, each handed on to the
// real engine (the library CORVANE_TEST_PACED_ENGINE_LIBRARY names), and the scan of an open file made to last a set
// time more while the file CORVANE_TEST_ENGINE_PACE names holds "<first ms> <last ms> <objects>": the n-th object
// scanned since the file appeared takes first + (last - first) * n / objects milliseconds more (the last figure
// from the objects-th on), so a clean of that many lasts at least as long on any machine, and its pace falls as a
// real clean's does. A road links the copied install tree's "libscan.so" to this library in place of the real one,
// which stays in its own folder, where it finds its host program.

#include "CorvaneCommon/Visibility.h"
#include "VendorSdk/ThreatScanner.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

void* RealEngine() {
    static void* const library = [] {
        const char* path = std::getenv("CORVANE_TEST_PACED_ENGINE_LIBRARY");
        return path ? ::dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    }();
    return library;
}

// The real engine's entry point of that name, or null (the call then fails as an engine without it would).
template <class Function>
Function Real(const char* name) {
    void* const library = RealEngine();
    return library ? reinterpret_cast<Function>(::dlsym(library, name)) : nullptr;
}

#define PACED_SCAN_ENGINE_FORWARD(name, ...)                                      \
    static const auto real = Real<name##_t>(#name);                               \
    return real ? real(__VA_ARGS__) : THREAT_SCANNER_FAILED

// The objects scanned since the pace file appeared; none while there is none.
std::atomic<std::uint64_t> pacedObjects{0};

void Pace() {
    const char* file = std::getenv("CORVANE_TEST_ENGINE_PACE");
    std::ifstream in(file ? file : "");
    double first = 0, last = 0, objects = 0;
    if (!(in >> first >> last >> objects) || objects <= 0) {
        pacedObjects = 0;
        return;
    }
    const double n = static_cast<double>(pacedObjects++);
    const double milliseconds = n >= objects ? last : first + (last - first) * n / objects;
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<std::int64_t>(milliseconds * 1000)));
}

}  // namespace

CORVANE_EXPORT std::int32_t ThreatScanner_InitializeEx(const char16_t* definitionsFolder, const char16_t* secondText,
                                                       const char16_t* smartScanLibraryPath,
                                                       _InitializeParams* params) {
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_InitializeEx, definitionsFolder, secondText, smartScanLibraryPath, params);
}
CORVANE_EXPORT std::int32_t ThreatScanner_SetLogCallback(ThreatScannerLogCallback callback, void* context) {
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_SetLogCallback, callback, context);
}
CORVANE_EXPORT std::int32_t ThreatScanner_GetSmartDBFunctions(_SmartDBExportedFunctions* functions) {
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_GetSmartDBFunctions, functions);
}
CORVANE_EXPORT std::int32_t ThreatScanner_EnableGZfltIntegration(_GZFLT_FUNCTIONS* functions) {
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_EnableGZfltIntegration, functions);
}
CORVANE_EXPORT std::int32_t ThreatScanner_DisableGZfltIntegration() {
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_DisableGZfltIntegration);
}
CORVANE_EXPORT std::int32_t ThreatScanner_Uninitialize() { PACED_SCAN_ENGINE_FORWARD(ThreatScanner_Uninitialize); }
CORVANE_EXPORT std::int32_t ThreatScanner_CreateInstance(CThreatScannerStruct** instance) {
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_CreateInstance, instance);
}
CORVANE_EXPORT std::int32_t ThreatScanner_DestroyInstance(CThreatScannerStruct* instance) {
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_DestroyInstance, instance);
}
CORVANE_EXPORT std::int32_t ThreatScanner_SetIntOption(CThreatScannerStruct* instance, std::int32_t option,
                                                       std::int32_t value) {
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_SetIntOption, instance, option, value);
}
CORVANE_EXPORT std::int32_t ThreatScanner_SetStringOption(CThreatScannerStruct* instance, std::int32_t option,
                                                          const char16_t* value) {
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_SetStringOption, instance, option, value);
}
CORVANE_EXPORT std::int32_t ThreatScanner_GetOption(CThreatScannerStruct* instance, std::int32_t option,
                                                    std::int32_t* value) {
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_GetOption, instance, option, value);
}
CORVANE_EXPORT std::int32_t ThreatScanner_SetScanCallback2(CThreatScannerStruct* instance,
                                                           ThreatScannerScanCallback2 callback, void* context) {
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_SetScanCallback2, instance, callback, context);
}
CORVANE_EXPORT std::int32_t ThreatScanner_SetPasswordCallback(CThreatScannerStruct* instance,
                                                              ThreatScannerPasswordCallback callback, void* context) {
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_SetPasswordCallback, instance, callback, context);
}
CORVANE_EXPORT std::int32_t ThreatScanner_ScanObject(CThreatScannerStruct* instance, std::int32_t objectType,
                                                     const char16_t* path, std::int32_t passThrough,
                                                     std::int32_t* objectStatus, std::int32_t* threatType,
                                                     const char16_t** threatName, std::int32_t pid,
                                                     const char16_t* reportedPath) {
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_ScanObject, instance, objectType, path, passThrough, objectStatus,
                              threatType, threatName, pid, reportedPath);
}
// The scan of an open file: a clean's of each detection, which the pace holds up.
CORVANE_EXPORT std::int32_t ThreatScanner_ScanObjectByHandle(CThreatScannerStruct* instance,
                                                             std::int32_t fileDescriptor, const char16_t* path,
                                                             std::int32_t passThrough, std::int32_t* objectStatus,
                                                             std::int32_t* threatType, const char16_t** threatName,
                                                             std::int32_t pid) {
    Pace();
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_ScanObjectByHandle, instance, fileDescriptor, path, passThrough,
                              objectStatus, threatType, threatName, pid);
}
CORVANE_EXPORT std::int32_t ThreatScanner_ScanBuffer(CThreatScannerStruct* instance, const void* buffer,
                                                     std::int32_t objectType, std::uint32_t size,
                                                     std::uint32_t* scannedSize, std::int32_t passThrough,
                                                     std::int32_t* objectStatus, std::int32_t* threatType,
                                                     const char16_t** threatName) {
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_ScanBuffer, instance, buffer, objectType, size, scannedSize, passThrough,
                              objectStatus, threatType, threatName);
}
CORVANE_EXPORT std::int32_t ThreatScanner_ScanMappedMemory(CThreatScannerStruct* instance, std::int32_t objectType,
                                                           const char16_t* path, std::uint64_t mappingHandle,
                                                           std::int64_t size, std::int32_t* objectStatus,
                                                           std::int32_t* threatType, const char16_t** threatName) {
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_ScanMappedMemory, instance, objectType, path, mappingHandle, size,
                              objectStatus, threatType, threatName);
}
CORVANE_EXPORT std::int32_t ThreatScanner_GetDatabaseInformation(CThreatScannerStruct* instance,
                                                                 std::uint32_t* signatureCount,
                                                                 std::uint32_t* releaseTime) {
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_GetDatabaseInformation, instance, signatureCount, releaseTime);
}
CORVANE_EXPORT std::int32_t ThreatScanner_GetKeys(CThreatScannerStruct* instance, void* keys, std::int32_t value,
                                                  void* reserved) {
    PACED_SCAN_ENGINE_FORWARD(ThreatScanner_GetKeys, instance, keys, value, reserved);
}

#undef PACED_SCAN_ENGINE_FORWARD
