#pragma once

namespace CorvaneDesktop {
namespace Presenter {

// Whether this computer has a mail service for forgotten PINs (the "pin_mail_out" endpoint is set up and allowed):
// without one no page offers or promises to send a forgotten PIN anywhere.
bool ForgottenPinMailSetUp();

}  // namespace Presenter
}  // namespace CorvaneDesktop
