#include "CorvaneDesktop/Notifications/NotificationCenterSoftwareUpdateAvailableView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/PageElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool NotificationCenterSoftwareUpdateAvailableViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"NotificationCenterSoftwareUpdateAvailable",
         [] { return boost::make_shared<NotificationCenterSoftwareUpdateAvailable>(); }),
     true);

}  // namespace

void NotificationCenterSoftwareUpdateAvailable::ShowShield(bool on) {
    PageElement(Document(), L"#notification-center-software-update-available-update-now")
        .SetAttribute("shield", on ? L"yes" : L"no");
}

}  // namespace View
}  // namespace CorvaneDesktop
