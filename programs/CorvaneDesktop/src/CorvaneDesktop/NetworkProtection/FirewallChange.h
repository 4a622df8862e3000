#pragma once

#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"

#include <boost/weak_ptr.hpp>

#include <functional>
#include <string>

namespace CorvaneDesktop {
namespace Presenter {

// Runs one step that changes the firewall's rules or profiles, as ContainProtectedChange does (a refusal to this
// user is told, every other remote failure logged at 4000). A change the service refuses because its firewall
// cannot take it (remote error 38) is logged at 3000 and its reason, the service's text, given back in
// `unacceptable`. True when the step completed.
bool SendFirewallChange(const char* function, const std::function<void()>& step, std::wstring& unacceptable);

// What a user outside the administrators' group is told when the service refuses a change of the firewall, raising
// or lowering, translated: its rules, profiles and default action hold for every user of the computer.
std::wstring FirewallRefusalText();

// The network protection pages' warnings and questions in the shared message box: the type None is a notice with
// "Cancel" in the middle, `question` the page's own question with "Yes" and "No". Any other type is logged
// ("Unexpected MessageBox type", 2000, under `function`) and shows nothing.
void ShowWarningMessage(const char* function, const boost::weak_ptr<View::IMessageBox>& messageBox,
                        const boost::weak_ptr<View::IApplication>& application, const std::wstring& title,
                        const std::wstring& text, View::IMessageBox::ActionType::Enum type,
                        View::IMessageBox::ActionType::Enum question);

}  // namespace Presenter
}  // namespace CorvaneDesktop
