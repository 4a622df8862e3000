#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/AppManagement/ISupportCenterCoordinator.h"

namespace CorvaneDesktop {
namespace Presenter {

// The support center's container has no behaviour of its own: the presenter binds to every page of the name and
// keeps the pages' reference count, so that the hooks of other modules meet one presenter per kind. For the
// user-interface loop's thread only.
class SupportCenterCoordinator
    : public MarkupFrame::Presenter<SupportCenterCoordinator, View::ISupportCenterCoordinator> {
  public:
    // The creator under "SupportCenterCoordinator", and under no other name.
    static void Register();

  private:
    friend class MarkupFrame::Presenter<SupportCenterCoordinator, View::ISupportCenterCoordinator>;
    SupportCenterCoordinator() = default;
    ~SupportCenterCoordinator() override = default;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
