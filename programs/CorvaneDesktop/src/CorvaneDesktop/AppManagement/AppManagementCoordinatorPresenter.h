#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/IAppManagementCoordinator.h"

namespace CorvaneDesktop {
namespace Presenter {

// The application management section's presenter: the settings page in front whenever the section has loaded.
// For the user-interface loop's thread only.
class AppManagementCoordinator
    : public MarkupFrame::Presenter<AppManagementCoordinator, View::IAppManagementCoordinator> {
  protected:
    void AttachEvents(const boost::shared_ptr<View::IAppManagementCoordinator>& view) override {
        view->ShowAppManagement();
    }
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
