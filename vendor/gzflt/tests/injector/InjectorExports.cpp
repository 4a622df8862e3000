// The injector build: the library's core over an in-process event source, with exports that let a test submit
// events, read what the module set and make entries fail.

#include "GzfltCore.h"
#include "GzfltInjector.h"
#include "InjectorSource.h"

#include "CorvaneCommon/Visibility.h"
#include "VendorSdk/Minifilter.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

std::mutex lock;
std::unique_ptr<Gzflt::GzfltCore> core;
Gzflt::InjectorSource* source = nullptr;
_GZFLT_FUNCTIONS* inner = nullptr;
_GZFLT_FUNCTIONS wrapper{};
constexpr std::size_t Entries = sizeof(_GZFLT_FUNCTIONS) / sizeof(void*);
std::array<std::atomic<std::uint32_t>, Entries> calls{};
std::array<std::atomic<std::int32_t>, Entries> failNext{};
std::array<std::atomic<bool>, Entries> failArmed{};

// Counts the call and, when a failure is armed for the entry, answers it instead of calling through.
bool Failing(std::size_t entry, std::int32_t* status) {
    ++calls[entry];
    if (!failArmed[entry].exchange(false)) return false;
    *status = failNext[entry];
    return true;
}

#define INJECTOR_ENTRY(index, member, signature, arguments) \
    std::int32_t member signature {                         \
        std::int32_t status = 0;                            \
        if (Failing(index, &status)) return status;         \
        return inner->member arguments;                     \
    }
namespace wrapped {
INJECTOR_ENTRY(2, FreeBuffer, (void* buffer), (buffer))
INJECTOR_ENTRY(3, InitFeature, (std::uint32_t feature), (feature))
INJECTOR_ENTRY(4, UninitFeature, (std::uint32_t feature), (feature))
INJECTOR_ENTRY(5, StartFeature, (std::uint32_t feature), (feature))
INJECTOR_ENTRY(6, StopFeature, (std::uint32_t feature), (feature))
INJECTOR_ENTRY(7, GetOption, (std::uint32_t option, std::uint64_t* value), (option, value))
INJECTOR_ENTRY(8, SetOption, (std::uint32_t option, std::uint64_t value), (option, value))
INJECTOR_ENTRY(9, SetOptionData, (std::uint32_t option, const void* data, std::uint32_t length), (option, data, length))
INJECTOR_ENTRY(10, SetCallback, (std::uint32_t callback, void* function, void* context), (callback, function, context))
INJECTOR_ENTRY(11, RemoveCallback, (std::uint32_t callback, void* function), (callback, function))
INJECTOR_ENTRY(12, CreateSection, (const GzScanRequest* request, GzSectionInfo* section), (request, section))
INJECTOR_ENTRY(13, QueryDosName, (const void* reference, char16_t** name), (reference, name))
INJECTOR_ENTRY(14, InvalidateCache, (const char16_t* path), (path))
}  // namespace wrapped
#undef INJECTOR_ENTRY

}  // namespace

CORVANE_EXPORT std::int32_t module_init(_GZFLT_FUNCTIONS** table) {
    if (!table) return GZFLT_STATUS_INVALID_ARGUMENT;
    std::lock_guard<std::mutex> guard(lock);
    if (!core) {
        auto owned = std::make_unique<Gzflt::InjectorSource>();
        source = owned.get();
        core = std::make_unique<Gzflt::GzfltCore>(std::move(owned));
        inner = core->Table();
        wrapper.FreeBuffer = &wrapped::FreeBuffer;
        wrapper.InitFeature = &wrapped::InitFeature;
        wrapper.UninitFeature = &wrapped::UninitFeature;
        wrapper.StartFeature = &wrapped::StartFeature;
        wrapper.StopFeature = &wrapped::StopFeature;
        wrapper.GetOption = &wrapped::GetOption;
        wrapper.SetOption = &wrapped::SetOption;
        wrapper.SetOptionData = &wrapped::SetOptionData;
        wrapper.SetCallback = &wrapped::SetCallback;
        wrapper.RemoveCallback = &wrapped::RemoveCallback;
        wrapper.CreateSection = &wrapped::CreateSection;
        wrapper.QueryDosName = &wrapped::QueryDosName;
        wrapper.InvalidateCache = &wrapped::InvalidateCache;
    }
    *table = &wrapper;
    return GZFLT_STATUS_DONE;
}

CORVANE_EXPORT void module_cleanup() {
    std::lock_guard<std::mutex> guard(lock);
    core.reset();
    source = nullptr;
    inner = nullptr;
}

CORVANE_EXPORT std::uint64_t GzfltInjector_Submit(std::int32_t kind, const char* path, std::int32_t pid,
                                                  const char* program, std::int32_t network) {
    std::lock_guard<std::mutex> guard(lock);
    if (!source || !path || kind < GZFLT_INJECTOR_OPEN || kind > GZFLT_INJECTOR_CLOSE_WRITE) return 0;
    return source->Submit(static_cast<Gzflt::Event::Kind>(kind), path, pid, program ? program : "", network != 0);
}

CORVANE_EXPORT std::uint64_t GzfltInjector_SubmitNamed(std::int32_t kind, const char* path, const char* shown,
                                                       std::int32_t otherNamespace, std::int32_t pid,
                                                       const char* program, std::int32_t network) {
    std::lock_guard<std::mutex> guard(lock);
    if (!source || !path || !shown || kind < GZFLT_INJECTOR_OPEN || kind > GZFLT_INJECTOR_CLOSE_WRITE) return 0;
    return source->SubmitNamed(static_cast<Gzflt::Event::Kind>(kind), path, shown, otherNamespace != 0, pid,
                               program ? program : "", network != 0);
}

CORVANE_EXPORT std::int32_t GzfltInjector_Wait(std::uint64_t token, std::int32_t timeoutMs) {
    Gzflt::InjectorSource* current = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        current = source;
    }
    return current ? current->Wait(token, timeoutMs) : -1;
}

CORVANE_EXPORT std::int32_t GzfltInjector_SubmitBootSector(const char* device) {
    std::lock_guard<std::mutex> guard(lock);
    if (!core || !device) return -EINVAL;
    return core->QueueBootSector(device) ? 0 : -ENOSPC;
}

CORVANE_EXPORT void GzfltInjector_FireTimeout() {
    std::lock_guard<std::mutex> guard(lock);
    if (core) core->FireTimeouts();
}

CORVANE_EXPORT std::int32_t GzfltInjector_ReadList(std::uint32_t option, char* buffer, std::uint32_t size) {
    std::lock_guard<std::mutex> guard(lock);
    if (!core) return -EINVAL;
    std::string text;
    const auto entries = core->Options().List(option);
    for (const std::string& entry : entries) text += entry + '\0';
    if (text.size() > size) return -ENOSPC;
    std::memcpy(buffer, text.data(), text.size());
    return static_cast<std::int32_t>(entries.size());
}

CORVANE_EXPORT std::int32_t GzfltInjector_ProtectedProcesses(std::int32_t* pids, std::uint32_t capacity) {
    std::lock_guard<std::mutex> guard(lock);
    if (!core) return -EINVAL;
    const auto processes = core->Options().ProtectedProcesses();
    for (std::size_t i = 0; i < processes.size() && i < capacity; ++i) pids[i] = processes[i];
    return static_cast<std::int32_t>(processes.size());
}

CORVANE_EXPORT void GzfltInjector_FailNext(std::uint32_t entry, std::int32_t status) {
    if (entry >= Entries) return;
    failNext[entry] = status;
    failArmed[entry] = true;
}

CORVANE_EXPORT std::uint32_t GzfltInjector_CallCount(std::uint32_t entry) {
    return entry < Entries ? calls[entry].load() : 0;
}

CORVANE_EXPORT std::uint32_t GzfltInjector_Count(std::int32_t counter) {
    std::lock_guard<std::mutex> guard(lock);
    return source ? source->Count(counter) : 0;
}

CORVANE_EXPORT std::uint32_t GzfltInjector_CacheSize() {
    std::lock_guard<std::mutex> guard(lock);
    return core ? static_cast<std::uint32_t>(core->Cache().Size()) : 0;
}

CORVANE_EXPORT void GzfltInjector_SetClockOffset(std::int64_t seconds) {
    std::lock_guard<std::mutex> guard(lock);
    if (core) core->SetClockOffsetForTesting(seconds);
}

CORVANE_EXPORT void GzfltInjector_SetLinger(std::int64_t microseconds) {
    std::lock_guard<std::mutex> guard(lock);
    if (core) core->SetLingerForTesting(std::chrono::microseconds(microseconds));
}

CORVANE_EXPORT std::uint64_t GzfltInjector_AllowedWithoutScan() {
    std::lock_guard<std::mutex> guard(lock);
    return core ? core->AllowedWithoutScan() : 0;
}

CORVANE_EXPORT std::uint64_t GzfltInjector_AllowedAtTimeOut() {
    std::lock_guard<std::mutex> guard(lock);
    return core ? core->AllowedAtTimeOut() : 0;
}

CORVANE_EXPORT std::uint32_t GzfltInjector_FailedScans() {
    std::lock_guard<std::mutex> guard(lock);
    return core ? static_cast<std::uint32_t>(core->FailedScansForTesting()) : 0;
}

CORVANE_EXPORT std::uint32_t GzfltInjector_Waiting() {
    std::lock_guard<std::mutex> guard(lock);
    return core ? static_cast<std::uint32_t>(core->WaitingForTesting()) : 0;
}

CORVANE_EXPORT void GzfltInjector_HoldProgramLookups(int32_t hold) {
    std::lock_guard<std::mutex> guard(lock);
    if (source) source->HoldProgramLookups(hold != 0);
}

CORVANE_EXPORT void GzfltInjector_AddMount(const char* device) {
    std::lock_guard<std::mutex> guard(lock);
    if (source && device) source->AddMount(device);
}
