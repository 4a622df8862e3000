#pragma once

#include "AdapterWatcher.h"
#include "Objects.h"
#include "PacketFilter.h"
#include "TableCompiler.h"

#include <memory>
#include <mutex>
#include <string>

namespace Firewall {

// The one mutex that guards every object of the library (cores, their lists and everything in them, and the
// caller's own objects) while an entry point reads or changes it. It is held only for the length of one such
// access and never while waiting for anything else, so it cannot take part in a deadlock. The four locks of the
// core are the caller's: they serialise the caller's operations, and the library never waits for one of them
// itself (FwCore_Update runs under whichever of them its caller holds).
std::recursive_mutex& ObjectsMutex();

// The firewall core: settings, adapters, profiles and rules, and the packet-filter table they are applied as.
//
// Threads: Initialize starts the adapter thread (AdapterWatcher); the destructor joins it. Every callback runs on
// that thread with none of the four locks, nor the objects mutex, held. The apply mutex serialises the table's
// changes between FwCore_Update and the adapter thread, which reapplies the last applied state when the adapters
// change (an adapter matched by its index needs its new index).
class Core {
  public:
    Core(const _FwCallbacks2& callbacks, std::u16string productName, void* context, std::string table);
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // 0, or the FW_ERROR_* code.
    int32_t Initialize();
    int32_t Update();

    std::recursive_mutex settingsLock;
    std::recursive_mutex adaptersLock;
    std::recursive_mutex profilesLock;
    std::recursive_mutex rulesLock;

    // Guarded by ObjectsMutex().
    CoreState state;
    AdapterContainer adapters;

    // The last failure's text, or why the packet filter is left alone.
    std::string LastFailure() const;
    const std::string& Table() const { return table_; }

  private:
    void ReportInitialAdapters(const std::vector<Adapter>& listed);
    void AdaptersChanged();
    // Applies the state with the adapters (the apply mutex held); false with the failure recorded.
    bool Apply(const CoreState& applying, const std::vector<Adapter>& listed);
    void SetFailure(const std::string& text);

    const _FwCallbacks2 callbacks_;
    const std::u16string productName_;
    void* const context_;
    const std::string table_;
    bool filtering_ = false;
    std::string notFilteringReason_;

    bool initialized_ = false;       // ObjectsMutex()
    std::vector<Adapter> reported_;  // the adapter thread's own

    mutable std::mutex failureMutex_;
    std::string lastFailure_;

    std::mutex applyMutex_;
    std::unique_ptr<PacketFilter> packetFilter_;  // applyMutex_
    CoreState applied_;                           // applyMutex_
    bool tablePresent_ = false;                   // applyMutex_

    std::unique_ptr<AdapterWatcher> watcher_;
};

}  // namespace Firewall
