#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/WebProtection/IWebProtectionAddExceptionUrl.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

namespace CorvaneDesktop {
namespace Presenter {

// The exception address dialog's own part: its close button takes it out of the main window's light box. Adding
// belongs to the page that opened it. For the user-interface loop's thread only; its subscription ends with it.
class WebProtectionAddExceptionUrl
    : public MarkupFrame::Presenter<WebProtectionAddExceptionUrl, View::IWebProtectionAddExceptionUrl> {
  public:
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }

    void Close();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IWebProtectionAddExceptionUrl>& view) override;

  private:
    boost::weak_ptr<View::IApplication> application_;
    boost::signals2::scoped_connection close_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
