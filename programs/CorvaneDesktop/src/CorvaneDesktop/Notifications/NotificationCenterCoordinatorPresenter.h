#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Notifications/INotificationCenterCoordinator.h"

namespace CorvaneDesktop {
namespace Presenter {

// The notification center's container: it reads nothing from the service and handles no event of its page; the
// pages it holds, the main window and the dashboard choose what it shows. For the user-interface loop's thread
// only.
class NotificationCenterCoordinator
    : public MarkupFrame::Presenter<NotificationCenterCoordinator, View::INotificationCenterCoordinator> {};

}  // namespace Presenter
}  // namespace CorvaneDesktop
