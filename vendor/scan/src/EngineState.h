#pragma once

#include "VendorSdk/ThreatScanner.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace ScanEngine {

class CompiledEngine;

// Whether the engine can judge objects now, told to the callback the host registered
// (ThreatScanner_SetStateCallback): the current engine's processes run, or why they do not. Only the current
// engine counts (a retired one's end is nobody's concern). Changed is called by whatever may have changed it (a
// host found ended, started again, a new engine made current); it tells the callback only when the state or its
// reason differs from what it told last.
//
// Threads: any thread calls Changed, holding none of the engine's locks. mutex_ guards the callback, its context
// and what was told last; the state is read and told under it (the engine host's and the processes' locks are
// taken after it), so the last change told is the last one seen and a registration never crosses a call. The
// callback must not call back into the engine.
class EngineState {
  public:
    static EngineState& Get();

    void SetCallback(ThreatScannerStateCallback callback, void* context);
    void Changed();

  private:
    EngineState() = default;
    // The current engine's failure, "the scan engine is not started" without one; empty while it runs. The
    // engine read is kept in current, for the caller to let go outside its lock.
    static std::string Failure(std::shared_ptr<const CompiledEngine>& current);
    void Tell(const std::string& failure);

    std::mutex mutex_;
    ThreatScannerStateCallback callback_ = nullptr;
    void* context_ = nullptr;
    bool told_ = false;
    std::string toldFailure_;
};

}  // namespace ScanEngine
