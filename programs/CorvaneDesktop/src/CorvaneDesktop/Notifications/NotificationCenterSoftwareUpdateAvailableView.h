#pragma once

#include "CorvaneDesktop/Notifications/INotificationDetailPage.h"
#include "CorvaneDesktop/Notifications/NotificationDetailPageView.h"

namespace CorvaneDesktop {
namespace View {

// Page "NotificationCenterSoftwareUpdateAvailable": the two links and the update-now button, which shows whether
// the start asks for an administrator's consent. For the user-interface loop's thread only.
class NotificationCenterSoftwareUpdateAvailable
    : public NotificationDetailPage<NotificationDetail::SoftwareUpdateAvailable,
                                    INotificationCenterSoftwareUpdateAvailable> {
  public:
    void ShowShield(bool on) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
