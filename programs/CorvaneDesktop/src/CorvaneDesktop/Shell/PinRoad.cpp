/*
 * Decides whether a guarded action runs at once or waits behind the PIN prompt. The window and the
 * prompt are held by shared pointers for the whole call, so neither can go away between the checks
 * and the display. The PIN connection then gives the state, and the action is either called
 * directly or handed to the prompt.
 */
#include "CorvaneDesktop/Shell/PinRoad.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "Logger/Log.h"

namespace CorvaneDesktop {
namespace Presenter {

void CallWithPin(const char* function, const boost::weak_ptr<View::IApplication>& application,
                 const boost::weak_ptr<View::IPinPrompt>& validation, const boost::function<void()>& action,
                 PinCheck check) {
    const boost::shared_ptr<View::IApplication> window = application.lock();
    const boost::shared_ptr<View::IPinPrompt> prompt = validation.lock();
    if (!window || !prompt) return;
    const auto client = CorvaneCommon::PinCodeServer::Instance()->Client();
    if (!client) return;
    // With the lock off and the PIN not confirmed, WhenLocked yields false and the action runs,
    // while Forced yields true and the prompt opens.
    const bool needed =
        check == PinCheck::Forced ? !client->PinCodeConfirmed() : client->Enabled() && !client->PinCodeConfirmed();
    if (!needed) {
        action();
        return;
    }
    if (check == PinCheck::Forced) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo,
                             L"Force pin code check. Showing pin code request.");
        prompt->SetValidationScenario(View::IPinPrompt::ValidationScenario::DesktopPinManagement);
    } else {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"Show pin code request");
        prompt->SetValidationScenario(View::IPinPrompt::ValidationScenario::Desktop);
    }
    // The prompt is filled before it is shown, so it never appears with an earlier call's screen
    // or action.
    prompt->SetInputScenario(View::IPinPrompt::InputScenario::EnterPin);
    prompt->SetFunction(action);
    window->ShowPinValidation();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
