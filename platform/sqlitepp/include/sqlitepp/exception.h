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
    exception(int code, const std::string& message);
    ~exception() noexcept override;

    int code() const noexcept { return code_; }

  private:
    int code_;
};

}  // namespace sqlitepp
