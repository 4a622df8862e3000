#pragma once

#include "CorvaneCommon/Visibility.h"

#include <stdexcept>
#include <string>

namespace sqlitepp {

// Every failure of the layer. what() is SQLite's own message (or the layer's, for its own checks) and code()
// SQLite's extended result code. Bound values never appear in the message: they may be secrets.
// Deliberately not a boost exception: callers tell database failures apart from the suite's own by that.
class CORVANE_VISIBLE exception : public std::runtime_error {
  public:
    exception(int code, const std::string& message, int system_error = 0);
    ~exception() noexcept override;

    int code() const noexcept { return code_; }
    // The operating system's error (errno) of the file operation that made SQLite fail, 0 when none did: SQLite
    // says "disk I/O error" or "attempt to write a readonly database" for a disk that is full, and only this
    // tells it.
    int system_error() const noexcept { return system_error_; }
    // Whether the failure is a full disk (or a user's disk quota spent), whatever SQLite's code says.
    bool disk_full() const noexcept;

  private:
    int code_;
    int system_error_;
};

}  // namespace sqlitepp
