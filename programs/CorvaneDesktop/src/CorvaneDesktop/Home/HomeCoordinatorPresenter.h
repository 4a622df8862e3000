#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Home/IHomeCoordinator.h"
#include "CorvaneDesktop/Shell/IFeatures.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// Chooses the home page from the service's notification center: the definitions download while no definitions are
// installed, else the software update while a newer version waits, else the dashboard. "Home" comes first, on
// load, before any question; the choice is made again on each Home click, notification change and new
// connection. For the user-interface loop's thread only; its subscriptions end with it.
class HomeCoordinator : public MarkupFrame::Presenter<HomeCoordinator, View::IHomeCoordinator> {
  public:
    void OnFeatures(const boost::shared_ptr<View::IFeatures>& features) { features_ = features; }
    void UpdateCurrentPage();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IHomeCoordinator>& view) override;

  private:
    boost::weak_ptr<View::IFeatures> features_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
