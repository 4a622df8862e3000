/*
 * Registers a factory for the section's view during static initialisation, and gives the view its
 * markup file and the names of its two pages.
 */
#include "CorvaneDesktop/AppManagement/AppManagementCoordinatorView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// The comma expression turns the registration into a constant's initial value.
const bool AppManagementCoordinatorViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"AppManagementCoordinator", [] { return boost::make_shared<AppManagementCoordinator>(); }),
     true);

}  // namespace

AppManagementCoordinator::AppManagementCoordinator()
    : SectionCoordinator(L"AppManagementCoordinator.htm", {L"AppManagement", L"AppManagementIgnoredNotifications"}) {}

}  // namespace View
}  // namespace CorvaneDesktop
