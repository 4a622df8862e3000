#pragma once

#include <string>

namespace SystemHelper {

struct Environment {
    // The value of an environment variable; empty text when it is not set or set to empty text.
    static std::wstring Variable(const std::wstring& name);
};

}  // namespace SystemHelper
