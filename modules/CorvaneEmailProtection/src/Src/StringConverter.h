#pragma once

#include <string>

namespace CorvaneEmailProtection {

// Wide text into the bytes of a charset the module writes bodies in.
class StringConverter {
  public:
    // "UTF-8" and "us-ascii" in any letter case (characters outside US-ASCII become '?'); any other name is logged
    // and answers false with the output unchanged.
    static bool ToString(const std::wstring& text, const std::string& charset, std::string& output);
};

}  // namespace CorvaneEmailProtection
