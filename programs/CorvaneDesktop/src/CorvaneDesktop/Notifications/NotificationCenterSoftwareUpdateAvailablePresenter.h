#pragma once

#include "CorvaneDesktop/Notifications/INotificationDetailPage.h"
#include "CorvaneDesktop/Notifications/NotificationDetailPagePresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

// The page of a new version: update-now starts the updater's web installer and, once it started, closes the main
// window; the update-now button shows on every new connection whether the start asks for an administrator's
// consent. For the user-interface loop's thread only.
class NotificationCenterSoftwareUpdateAvailable
    : public NotificationDetailPagePresenter<NotificationCenterSoftwareUpdateAvailable,
                                             View::NotificationDetail::SoftwareUpdateAvailable,
                                             View::INotificationCenterSoftwareUpdateAvailable> {
  public:
    // The creator under the page's name and the hooks on the container and the main window.
    static void Register();

    void UpdateNow();
    void UpdateShield();

  protected:
    void AttachEvents(const boost::shared_ptr<View::INotificationCenterSoftwareUpdateAvailable>& view) override;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
