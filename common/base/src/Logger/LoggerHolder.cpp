#include "Logger/LoggerHolder.h"

#include <atomic>

namespace Logger {

namespace {

std::atomic<LoggerHolder*> currentHolder{nullptr};
std::once_flag exitHandlerRegistered;

// The holder retired at exit is emptied but its memory is kept: a thread still running while the process ends
// (or a destructor that logs) may have fetched it before the exit handler ran.
std::atomic<LoggerHolder*> retiredHolder{nullptr};

void RetireAtExit() {
    LoggerHolder* holder = currentHolder.exchange(nullptr);
    if (!holder) return;
    holder->Set(boost::shared_ptr<ILogger>());
    retiredHolder.store(holder);
}

// Retires the holder when it is destroyed: a static's destructor, which the C++ runtime runs at exit or when the
// library holding this copy is unloaded, whichever comes first. std::atexit does the same only where the C library
// ties a handler to the library that registered it; ThreadSanitizer's atexit does not, and ran the handler of an
// unloaded module's copy at exit, in unmapped code.
struct ExitRetirement {
    ~ExitRetirement() { RetireAtExit(); }
};

}  // namespace

LoggerHolder& LoggerHolder::Instance() {
    LoggerHolder* holder = currentHolder.load(std::memory_order_acquire);
    if (holder) return *holder;
    LoggerHolder* fresh = new LoggerHolder;
    if (!currentHolder.compare_exchange_strong(holder, fresh, std::memory_order_acq_rel)) {
        delete fresh;
        return *holder;
    }
    // Each library has its own holder, which must go when that library is unloaded.
    std::call_once(exitHandlerRegistered, [] { static ExitRetirement retirement; });
    return *fresh;
}

void LoggerHolder::Set(const boost::shared_ptr<ILogger>& logger) {
    std::lock_guard<std::mutex> lock(mutex_);
    logger_ = logger;
}

LoggerHolder& LoggerHolder::operator=(const boost::shared_ptr<ILogger>& logger) {
    Set(logger);
    return *this;
}

boost::shared_ptr<ILogger> LoggerHolder::Get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return logger_.lock();
}

bool LoggerHolder::IsEnabled(std::uint32_t level) const {
    const boost::shared_ptr<ILogger> logger = Get();
    return logger && logger->IsEnabled(level);
}

void LoggerHolder::Write(const std::wstring& component, const std::string& function, std::uint64_t line,
                         std::uint32_t level, const std::wstring& message) const {
    if (const boost::shared_ptr<ILogger> logger = Get()) logger->Write(component, function, line, level, message);
}

void LoggerHolder::WriteRefusal(const LineOwner& owner, const std::string& what, const std::wstring& component,
                                const std::string& function, std::uint64_t line, std::uint32_t level,
                                const std::wstring& message) const {
    if (const boost::shared_ptr<ILogger> logger = Get())
        logger->WriteRefusal(owner, what, component, function, line, level, message);
}

}  // namespace Logger
