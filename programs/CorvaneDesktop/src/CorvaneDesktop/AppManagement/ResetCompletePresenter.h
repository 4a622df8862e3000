#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/AppManagement/IResetComplete.h"

#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace Presenter {

// The completion page's close asks the service to close it in every desktop program; the page goes when the
// service's request comes back to the main window. For the user-interface loop's thread only.
class ResetComplete : public MarkupFrame::Presenter<ResetComplete, View::IResetComplete> {
  public:
    void Close();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IResetComplete>& view) override;

  private:
    boost::signals2::scoped_connection close_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
