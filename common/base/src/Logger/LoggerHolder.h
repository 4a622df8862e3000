#pragma once

#include "Logger/ILogger.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <mutex>
#include <string>

namespace Logger {

// The process logger as one program or library sees it. The type is deliberately not exported: the archive it
// lives in is linked into every program and library, and with hidden visibility each of them gets its own
// holder, which its host fills (the program's set-up, the kernel's SetKernelLogger, a module's parameters).
//
// The holder never owns the logger: it keeps a weak reference, so a logger whose owner has dropped it is
// simply gone for every call site. Threads: any thread may call every operation at any time; mutex_ guards the
// weak reference itself, and the logger is only ever called through a strong reference taken under it and
// used after it is released, so a slow line never holds up a Set.
class LoggerHolder {
  public:
    // Created empty on first use. At process exit (or when the library unloads) the holder is emptied and
    // retired; a use after that gets a fresh, empty holder, so late call sites find nothing enabled.
    static LoggerHolder& Instance();

    LoggerHolder(const LoggerHolder&) = delete;
    LoggerHolder& operator=(const LoggerHolder&) = delete;

    // Replaces the held reference; the caller keeps the strong reference. An empty pointer empties the holder.
    void Set(const boost::shared_ptr<ILogger>& logger);
    LoggerHolder& operator=(const boost::shared_ptr<ILogger>& logger);

    // A strong reference to the held logger; empty when none was set or it is gone.
    boost::shared_ptr<ILogger> Get() const;

    // False when no logger is alive.
    bool IsEnabled(std::uint32_t level) const;

    // Hands the line to the logger when one is alive; otherwise nothing happens.
    void Write(const std::wstring& component, const std::string& function, std::uint64_t line, std::uint32_t level,
               const std::wstring& message) const;
    // Hands the refusal to the logger when one is alive (ILogger::WriteRefusal).
    void WriteRefusal(const LineOwner& owner, const std::string& what, const std::wstring& component,
                      const std::string& function, std::uint64_t line, std::uint32_t level,
                      const std::wstring& message) const;

  private:
    LoggerHolder() = default;

    mutable std::mutex mutex_;
    boost::weak_ptr<ILogger> logger_;
};

}  // namespace Logger
