#pragma once

#include <string>

namespace CorvaneEmailProtection {

// The notice on a clean message, both forms in the narrow code page; the entities insert these bytes as they are.
struct Footer {
    std::string html;
    std::string text;
};

}  // namespace CorvaneEmailProtection
