#pragma once

#include "VendorSdk/Pop3Proxy.h"

#include <string>

namespace CorvaneEmailProtection {

// The POP3 proxy library's status codes as errors.
class Error {
  public:
    // Returns for 0; otherwise throws ExceptionHelper::Exception with the status's name.
    static void CheckError(_BdpStatus status);
    // The status's name for 1 to 7; empty (and logged) for any other value.
    static std::string BdpStatusToString(_BdpStatus status);
};

}  // namespace CorvaneEmailProtection
