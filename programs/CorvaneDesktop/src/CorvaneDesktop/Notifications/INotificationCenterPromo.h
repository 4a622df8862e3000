#pragma once

#include "CorvaneDesktop/Notifications/IAnnouncementPage.h"

namespace CorvaneDesktop {
namespace View {

// The notification center's promotion pages: "NotificationCenterPromo" and its inner "NotificationCenterPromoContent".
typedef IAnnouncementPage<Announcement::Promo> INotificationCenterPromo;
typedef IAnnouncementContent<Announcement::Promo> INotificationCenterPromoContent;

}  // namespace View
}  // namespace CorvaneDesktop
