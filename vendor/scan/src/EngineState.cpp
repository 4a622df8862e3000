#include "EngineState.h"

#include "EngineHost.h"
#include "Utf16Text.h"

namespace ScanEngine {

EngineState& EngineState::Get() {
    static EngineState state;
    return state;
}

std::string EngineState::Failure(std::shared_ptr<const CompiledEngine>& current) {
    current = EngineHost::Get().Current();
    return current ? current->Processes().Failure() : std::string("the scan engine is not started");
}

void EngineState::SetCallback(ThreatScannerStateCallback callback, void* context) {
    // Let go after the lock: the last reference to a retired engine ends its processes, whose watcher may be
    // waiting for this lock.
    std::shared_ptr<const CompiledEngine> current;
    std::lock_guard<std::mutex> lock(mutex_);
    callback_ = callback;
    context_ = context;
    told_ = false;
    Tell(Failure(current));
}

void EngineState::Changed() {
    // Read under the lock, so the last change told is the last one seen. Nothing calls here holding the engine
    // host's or the processes' locks, which the read takes after this one.
    std::shared_ptr<const CompiledEngine> current;
    std::lock_guard<std::mutex> lock(mutex_);
    Tell(Failure(current));
}

void EngineState::Tell(const std::string& failure) {
    if (!callback_ || (told_ && failure == toldFailure_)) return;
    told_ = true;
    toldFailure_ = failure;
    try {
        const std::u16string reason = FromUtf8(failure);
        callback_(failure.empty() ? THREAT_SCANNER_ENGINE_RUNNING : THREAT_SCANNER_ENGINE_FAILED, reason.c_str(),
                  context_);
    } catch (...) {
        // The state is told again at its next change.
    }
}

}  // namespace ScanEngine
