#pragma once

#include "CorvaneCommon/Visibility.h"

#include <cstdint>
#include <string>

namespace Logger {

// Levels every call site uses.
constexpr std::uint32_t LevelDebug = 1000;
constexpr std::uint32_t LevelInfo = 2000;
constexpr std::uint32_t LevelWarning = 3000;
constexpr std::uint32_t LevelError = 4000;
constexpr std::uint32_t LevelFatal = 5000;

// The process logger. One exists per program; the program that creates it owns it through the shared pointer
// LoggerImpl::Create made, whose deleter knows the concrete type. Libraries receive that shared pointer and keep
// only weak references (LoggerHolder). The three operations and their order are fixed: the object crosses
// library borders. There is deliberately no virtual destructor: no holder but the creator's deleter frees it.
class CORVANE_VISIBLE ILogger {
public:
    virtual void Write(const std::wstring& component, const std::string& function, std::uint64_t line,
                       std::uint32_t level, const std::wstring& message) = 0;
    virtual bool IsEnabled(std::uint32_t level) = 0;
    // Removes the log-file destination: later lines reach no file, and nothing opens it again.
    virtual void CloseFile() = 0;

protected:
    ~ILogger() = default;
};

}  // namespace Logger
