#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/AppManagement/IAppManagementIgnoredNotifications.h"
#include "CorvaneDesktop/Shell/IAppManagementCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The ignored notifications: the rows follow what the service reports ignored, on every new connection and every
// change it reports; the remove button asks in the shared message box, and its yes takes each checked kind off the
// ignore list (action None), the rows going when the service reports the change. A failed question leaves every
// row as it was; a failed removal stops at its row, those before it stay sent; each is one line at 4000. For the
// user-interface loop's thread only; its subscriptions end with it.
class AppManagementIgnoredNotifications
    : public MarkupFrame::Presenter<AppManagementIgnoredNotifications, View::IAppManagementIgnoredNotifications> {
  public:
    // The creator under "AppManagementIgnoredNotifications", then the hooks on the coordinator, the main window and
    // the message box.
    static void Register();

    void OnCoordinator(const boost::shared_ptr<View::IAppManagementCoordinator>& view) { coordinator_ = view; }
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& view);

    void Update();
    void ConfirmRemove();
    void RemoveSelected();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IAppManagementIgnoredNotifications>& view) override;

  private:
    void ShowAppManagement();

    boost::weak_ptr<View::IAppManagementCoordinator> coordinator_;
    boost::weak_ptr<View::IMessageBox> messageBox_;
    boost::weak_ptr<View::IApplication> application_;
    boost::signals2::scoped_connection confirmation_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
