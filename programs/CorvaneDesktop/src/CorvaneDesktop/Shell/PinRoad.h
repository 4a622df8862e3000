#pragma once

#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IPinPrompt.h"

#include <boost/function.hpp>
#include <boost/weak_ptr.hpp>

namespace CorvaneDesktop {
namespace Presenter {

// How a desktop action guarded by the PIN lock asks whether the PIN is needed.
enum class PinCheck {
    // Needed while the lock is on and the PIN not confirmed (PinCodeConfirmed asked only with the lock on); the
    // prompt opens in the Desktop scenario.
    WhenLocked,
    // Needed while the PIN is not confirmed, whatever the switch (application management's own check); the prompt
    // opens in the DesktopPinManagement scenario.
    Forced
};

// The one road of a desktop action guarded by the PIN lock: runs the action at once, inside this call, when the
// service does not need the PIN; otherwise logs under the caller's function name, leaves the action in the PIN
// prompt (scenario, enter-pin screen, action, in this order) and has the main window show the prompt in front,
// which runs it once the PIN is confirmed and never when the user closes it. Without the main window, the prompt
// or the PIN connection the action is dropped. A remote failure passes to the caller, the action not run.
void CallWithPin(const char* function, const boost::weak_ptr<View::IApplication>& application,
                 const boost::weak_ptr<View::IPinPrompt>& validation, const boost::function<void()>& action,
                 PinCheck check = PinCheck::WhenLocked);

}  // namespace Presenter
}  // namespace CorvaneDesktop
