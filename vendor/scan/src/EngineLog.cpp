/*
 * Converts a log line to UTF-16 and passes it to the registered callback on the writing thread.
 */
#include "EngineLog.h"

#include "Utf16Text.h"

namespace ScanEngine {

EngineLog& EngineLog::Get() {
    static EngineLog log;
    return log;
}

void EngineLog::SetCallback(ThreatScannerLogCallback callback, void* context) {
    // A Write that has already copied the old pair may still call it after this returns, so the
    // old context must outlive that call.
    std::lock_guard<std::mutex> lock(mutex_);
    callback_ = callback;
    context_ = context;
}

void EngineLog::Write(std::uint32_t level, const std::string& message) const {
    ThreatScannerLogCallback callback;
    void* context;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        callback = callback_;
        context = context_;
    }
    if (!callback) return;
    try {
        // The buffer lives only until the callback returns.
        const std::u16string text = FromUtf8(message);
        callback(level, text.c_str(), context);
    } catch (...) {
        // A log line is never worth failing a scan for.
    }
}

}  // namespace ScanEngine
