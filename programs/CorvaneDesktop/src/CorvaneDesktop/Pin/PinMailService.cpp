/*
 * Asks for the "pin_mail_out" settings at every call, keeping nothing here, and needs the endpoint
 * both configured and allowed.
 */
#include "CorvaneDesktop/Pin/PinMailService.h"

#include "PlatformSoap/Soap.h"

#include <string>

namespace CorvaneDesktop {
namespace Presenter {

bool ForgottenPinMailSetUp() {
    const std::string mailService = Platform::Soap::ReadSettings("pin_mail_out").endpoint;
    return !Platform::Soap::EndpointNotConfigured(mailService) && Platform::Soap::EndpointAllowed(mailService);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
