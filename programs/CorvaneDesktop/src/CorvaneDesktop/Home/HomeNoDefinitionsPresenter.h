#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Home/IHomeNoDefinitions.h"
#include "CorvaneDesktop/Shell/IApplication.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

namespace CorvaneDesktop {
namespace Presenter {

// The start of a definitions download from the home area: the service is asked to start, and only once it has
// taken the request does the download light box open. For the user-interface loop's thread only.
class HomeNoDefinitions : public MarkupFrame::Presenter<HomeNoDefinitions, View::IHomeNoDefinitions> {
  public:
    void OnApplication(const boost::shared_ptr<View::IApplication>& application) { application_ = application; }
    void StartUpdate();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IHomeNoDefinitions>& view) override;

  private:
    boost::weak_ptr<View::IApplication> application_;
    boost::signals2::scoped_connection start_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
