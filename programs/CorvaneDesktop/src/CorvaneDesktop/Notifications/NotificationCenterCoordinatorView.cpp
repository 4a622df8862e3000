/*
 * Gives the container view its page file and the names of its children, and registers a creator
 * for it. Show operations arrive at ShowChild, which runs the BeforeShow hook and then leaves the
 * showing to the base class.
 */
#include "CorvaneDesktop/Notifications/NotificationCenterCoordinatorView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

// Indexed by Child, so the order must match the enum: value 5, NotificationCenter, picks the sixth
// name. Two swapped names would still compile.
const wchar_t* const ChildNames[NotificationCenterCoordinator::ChildCount] = {
    L"NotificationCenterRealTimeProtectionDisabled",
    L"NotificationCenterEmailProtectionDisabled",
    L"NotificationCenterAutomaticDefinitionsUpdateDisabled",
    L"NotificationCenterNoDefinitions",
    L"NotificationCenterSoftwareUpdateAvailable",
    L"NotificationCenter",
    L"NotificationCenterNotice",
    L"NotificationCenterDefinitionsOutOfDate",
    L"NotificationCenterPromo",
    L"NotificationCenterSystemScanOld",
};

const bool NotificationCenterCoordinatorViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"NotificationCenterCoordinator", [] { return boost::make_shared<NotificationCenterCoordinator>(); }),
     true);

}  // namespace

NotificationCenterCoordinator::NotificationCenterCoordinator()
    : SectionCoordinator(L"NotificationCenterCoordinator.htm",
                         std::vector<std::wstring>(std::begin(ChildNames), std::end(ChildNames))) {}

// Expects a real child; ChildCount would read past the end of the array.
const wchar_t* NotificationCenterCoordinator::ChildName(Child child) { return ChildNames[child]; }

void NotificationCenterCoordinator::ShowChild(Child child) {
    BeforeShow(child);
    SectionCoordinator::ShowChild(child);
}

}  // namespace View
}  // namespace CorvaneDesktop
