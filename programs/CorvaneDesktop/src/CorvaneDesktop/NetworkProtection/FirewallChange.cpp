/*
 * Wraps a firewall change so that a refusal of the values comes back to the caller as a text,
 * while other failures are left to ContainProtectedChange. The two remaining functions supply the
 * text for users without the rights and the message box for a warning.
 */
#include "CorvaneDesktop/NetworkProtection/FirewallChange.h"

#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "Logger/Log.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

namespace CorvaneDesktop {
namespace Presenter {

bool SendFirewallChange(const char* function, const std::function<void()>& step, std::wstring& unacceptable) {
    unacceptable.clear();
    bool refused = false;
    std::wstring said;
    const bool completed = ContainProtectedChange(
        function,
        [&] {
            try {
                step();
            } catch (const RCF::RemoteException& error) {
                // Only an error raised by the service's own code counts as a refusal; another
                // remote error goes on to ContainProtectedChange.
                if (error.getErrorId() != RCF::RcfError_UserException) throw;
                refused = true;
                said = StringHelper::ToWide(error.getErrorString());
                unacceptable = FailureReason(error);
            }
        },
        FirewallRefusalText());
    // The refusal was caught inside the step, so the completed flag alone would not tell of it.
    if (!refused) return completed;
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelWarning, L"refused by the firewall: " << said);
    return false;
}

std::wstring FirewallRefusalText() {
    return Translate(
        "Only an administrator of this computer can change the firewall's settings: they apply to every user.");
}

void ShowWarningMessage(const char* function, const boost::weak_ptr<View::IMessageBox>& messageBox,
                        const boost::weak_ptr<View::IApplication>& application, const std::wstring& title,
                        const std::wstring& text, View::IMessageBox::ActionType::Enum type,
                        View::IMessageBox::ActionType::Enum question) {
    // None passes as well as the caller's own question; another type belongs to a different
    // question and is left unasked.
    if (type != View::IMessageBox::ActionType::None && type != question) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"Unexpected MessageBox type");
        return;
    }
    AskMessageBox(messageBox, application, type, title, text);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
