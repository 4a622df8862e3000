#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/ParentalControl/IParentalControlExcludes.h"
#include "CorvaneDesktop/Protection/IWebProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneDesktop/WebProtection/IWebProtectionAddExceptionUrl.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The excluded addresses of the preset the manage page showed: the table follows the service (its count and rows
// asked as the table shows them, redrawn when the service reports an addition or removal for that preset), Add opens
// the exception address dialog and sends a well-formed address that is not listed yet, Remove asks first. A change
// shows only when the service reports it. A failed call ends its step, logged at 4000; a refused change is told to
// the user. For the user-interface loop's thread only; its subscriptions end with it.
class ParentalControlExcludes : public MarkupFrame::Presenter<ParentalControlExcludes, View::IParentalControlExcludes> {
  public:
    // The creator under "ParentalControlExcludes", then the hooks under "WebProtectionCoordinator", "Application",
    // "WebProtectionAddExceptionUrl" and "MessageBox".
    static void Register();

    void OnCoordinator(const boost::shared_ptr<View::IWebProtectionCoordinator>& view) { coordinator_ = view; }
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnAddExceptionUrl(const boost::shared_ptr<View::IWebProtectionAddExceptionUrl>& view);
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& view);

    // Whether the text (its blanks around it aside) has the form of a web address. A text the expression cannot
    // decide within its limits has not.
    static bool WellFormed(const std::wstring& text);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IParentalControlExcludes>& view) override;

  private:
    void ShowSectionPage(void (View::IWebProtectionCoordinator::*show)());
    void StartAdd();
    void AddUrl();
    void AskRemove();
    void Confirmed(View::IMessageBox::ActionType::Enum type);
    void RemoveSelected();
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }

    boost::weak_ptr<View::IWebProtectionCoordinator> coordinator_;
    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IWebProtectionAddExceptionUrl> addExceptionUrl_;
    boost::weak_ptr<View::IMessageBox> messageBox_;
    boost::signals2::scoped_connection add_;
    boost::signals2::scoped_connection confirmation_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
