#pragma once

#include <string>

namespace SystemHelper {

// Refuses, by throwing ExceptionHelper::Exception with the given message, when the machine was started for
// repair (safe mode); does nothing otherwise. The protection modules that hook into the system build one first.
class SafeModeGuard {
  public:
    explicit SafeModeGuard(const std::string& message);
};

}  // namespace SystemHelper
