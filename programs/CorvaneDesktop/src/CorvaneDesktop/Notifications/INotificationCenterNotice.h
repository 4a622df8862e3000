#pragma once

#include "CorvaneDesktop/Notifications/IAnnouncementPage.h"

namespace CorvaneDesktop {
namespace View {

// The notification center's notice pages: "NotificationCenterNotice" and its inner "NotificationCenterNoticeContent".
typedef IAnnouncementPage<Announcement::Notice> INotificationCenterNotice;
typedef IAnnouncementContent<Announcement::Notice> INotificationCenterNoticeContent;

}  // namespace View
}  // namespace CorvaneDesktop
