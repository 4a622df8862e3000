#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/AppManagement/IResetConfirmation.h"
#include "CorvaneDesktop/Shell/IApplication.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The reset road of the main window: the confirmation sends the reset and leaves, the service's callbacks bring the
// progress page and then the completion page, in every desktop program connected. For the user-interface loop's
// thread only; its subscriptions end with it.
class ResetConfirmation : public MarkupFrame::Presenter<ResetConfirmation, View::IResetConfirmation> {
  public:
    void OnApplication(const boost::shared_ptr<View::IApplication>& application) { application_ = application; }

    void Close();
    // Sent only when both the web-protection and the reset connections have a client.
    void Reset();
    void ShowResetting();
    void ShowResetComplete();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IResetConfirmation>& view) override;

  private:
    boost::weak_ptr<View::IApplication> application_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
