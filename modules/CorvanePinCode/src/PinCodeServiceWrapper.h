#pragma once

#include "PlatformSoap/Soap.h"

#include <cstdint>
#include <memory>
#include <string>

namespace PinCodeService::Wrapper {

// Asks the PIN mail-out service (endpoint "pin_mail_out" of the web-service settings) to mail `pin` to `email`.
// True only when the service answered SendPinCodeResult true; every failure is logged at 4000 (a service that is
// not configured at 2000) without the PIN or the address. Blocks until the exchange ends or `canceller` cancels it.
bool SendPin(const std::string& pin, const std::wstring& email, const std::wstring& language, std::int32_t product,
             const std::shared_ptr<Platform::Soap::Canceller>& canceller);

// The service's product name for the edition code a program passes.
int ProductOf(std::int32_t product);

}  // namespace PinCodeService::Wrapper
