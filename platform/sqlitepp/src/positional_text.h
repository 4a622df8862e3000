#pragma once

#include <string>

namespace sqlitepp::detail {

// The statement text with every ":name" placeholder written as "?". SQLite gives equal names one shared
// parameter; the suite binds by position in the order the placeholders are written, so each must be a
// parameter of its own. Literals, quoted identifiers and comments are copied untouched.
std::string positional_text(const std::string& text);

}  // namespace sqlitepp::detail
