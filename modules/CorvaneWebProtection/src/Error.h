#pragma once

#include "VendorSdk/HttpProxy.h"

#include <string>

// The HTTP proxy's status codes as names and exceptions.
namespace CorvaneWebProtection {
namespace Error {

// "BDP_NOT_SUPPORTED" ... "BDP_INVALID_PARAMETER" for 1 to 7; any other value (0 included) throws
// ExceptionHelper::Exception "Unknown status".
std::string BdpStatusToString(_BdpStatus status);

// Returns for 0; throws ExceptionHelper::Exception named after any other status.
void CheckError(_BdpStatus status);

}  // namespace Error
}  // namespace CorvaneWebProtection
