#pragma once

#include "CorvaneDesktop/Shell/IAppManagementCoordinator.h"
#include "CorvaneDesktop/Shell/SectionCoordinator.h"

namespace CorvaneDesktop {
namespace View {

// Page "AppManagementCoordinator": "AppManagement", then "AppManagementIgnoredNotifications". For the
// user-interface loop's thread only.
class AppManagementCoordinator : public SectionCoordinator<IAppManagementCoordinator> {
  public:
    enum Child : std::size_t { AppManagement, IgnoredNotifications };

    AppManagementCoordinator();

    boost::signals2::connection ConnectReady(const Slot& slot) override { return ConnectLoaded(slot); }
    void ShowAppManagement() override { ShowChild(AppManagement); }
    void ShowAppManagementIgnoredNotifications() override { ShowChild(IgnoredNotifications); }
};

}  // namespace View
}  // namespace CorvaneDesktop
