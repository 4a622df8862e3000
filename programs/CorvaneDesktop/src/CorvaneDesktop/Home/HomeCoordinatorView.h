#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Home/IHomeCoordinator.h"

#include <boost/shared_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace View {

// Page "HomeCoordinator": its three children in "#content-holder", the one shown last in front. Showing the child in
// front again shows it again. For the user-interface loop's thread only.
class HomeCoordinator : public MarkupFrame::BaseView<MarkupFrame::FrameView, IHomeCoordinator> {
  public:
    enum Child : std::size_t { SoftwareUpdateAvailable, NoDefinitions, Home };

    HomeCoordinator();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    void ShowHomeSoftwareUpdateAvailable() override;
    void ShowHomeNoDefinitions() override;
    void ShowHome() override;

  protected:
    void CreateChildren() override;
    void PlaceChildren() override;

  private:
    void ShowChild(Child child);

    std::vector<boost::shared_ptr<MarkupFrame::IClientFactoryObject>> children_;
};

}  // namespace View
}  // namespace CorvaneDesktop
