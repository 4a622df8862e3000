#pragma once

#include "CorvaneDesktop/Notifications/INotificationDetailPage.h"
#include "CorvaneDesktop/Notifications/NotificationDetailPagePresenter.h"
#include "CorvaneDesktop/Pin/IPinValidation.h"

#include <boost/function.hpp>

namespace CorvaneDesktop {
namespace Presenter {

// A page of a protection that is off (automatic definitions updates, real-time protection, e-mail protection):
// the chosen entry is sent as the action for its kind, then the list is shown; the fix, which switches the
// protection on, goes through the PIN road first. A failed call is one line at 4000 and nothing follows it. For
// the user-interface loop's thread only.
template <class Kind>
class ProtectionOffPage
    : public NotificationDetailPagePresenter<ProtectionOffPage<Kind>, Kind, View::INotificationDetailPage<Kind>> {
  public:
    // The creator under the page's name and the hooks on the container, the main window and the PIN prompt.
    static void Register();

    void OnPinValidation(const boost::shared_ptr<View::IPinValidation>& view) { pinValidation_ = view; }

    // The entry's action: the fix through the PIN road, the others at once.
    void ApplyAction(std::uint64_t index);
    // Runs the action now when the service needs no PIN, else leaves it to the PIN prompt; drops it without the
    // main window, the prompt or the PIN connection.
    void CallWithPin(const boost::function<void()>& action);

  protected:
    void AttachEvents(const boost::shared_ptr<View::INotificationDetailPage<Kind>>& view) override;

  private:
    // Sends the entry's action and, once it is sent, shows the list.
    void Send(std::uint64_t index);

    boost::weak_ptr<View::IPinValidation> pinValidation_;
};

typedef ProtectionOffPage<View::NotificationDetail::AutomaticDefinitionsUpdateDisabled>
    NotificationCenterAutomaticDefinitionsUpdateDisabled;
typedef ProtectionOffPage<View::NotificationDetail::RealTimeProtectionDisabled>
    NotificationCenterRealTimeProtectionDisabled;
typedef ProtectionOffPage<View::NotificationDetail::EmailProtectionDisabled> NotificationCenterEmailProtectionDisabled;

}  // namespace Presenter
}  // namespace CorvaneDesktop
