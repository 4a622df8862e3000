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

// Whose behalf a line is written on: the user whose call, connection, scan or file made the service write it, the
// process that asked (0 when none did), and whether that user is known to be an administrator (whose changes are
// the program's own lines as root's are).
struct LineOwner {
    std::uint32_t user = 0;
    std::int32_t process = 0;
    bool administrator = false;
};

// The process logger. One exists per program; the program that creates it owns it through the shared pointer
// LoggerImpl::Create made, whose deleter knows the concrete type. Libraries receive that shared pointer and keep
// only weak references (LoggerHolder). The operations and their order are fixed: the object crosses library
// borders. The first three are the ones every logger has; the two after them came later and have a plain
// default, so a logger that keeps no budget (a test's) needs neither. There is deliberately no virtual
// destructor: no holder but the creator's deleter frees it.
class CORVANE_VISIBLE ILogger {
  public:
    virtual void Write(const std::wstring& component, const std::string& function, std::uint64_t line,
                       std::uint32_t level, const std::wstring& message) = 0;
    virtual bool IsEnabled(std::uint32_t level) = 0;
    // Removes the log-file destination: later lines reach no file, and nothing opens it again.
    virtual void CloseFile() = 0;

    // From now on the lines the calling thread writes (from any library of the process) are written on behalf of
    // `next`, or are the program's own again when it is null. True when the thread's lines had an owner before,
    // given in `previous`. Each program and library reaches it through Logger::LinesOnBehalf.
    virtual bool SwapThreadLineOwner(const LineOwner* next, LineOwner* previous) {
        (void)next;
        (void)previous;
        return false;
    }
    // A refusal of `what` (a method, a connection) to `owner`: written when it is the first of that user's, that
    // `what`'s and that level's minute, else counted, the count written in one line once the minute is over.
    virtual void WriteRefusal(const LineOwner& owner, const std::string& what, const std::wstring& component,
                              const std::string& function, std::uint64_t line, std::uint32_t level,
                              const std::wstring& message) {
        (void)owner;
        (void)what;
        Write(component, function, line, level, message);
    }

  protected:
    ~ILogger() = default;
};

}  // namespace Logger
