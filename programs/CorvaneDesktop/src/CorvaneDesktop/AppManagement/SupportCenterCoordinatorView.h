#pragma once

#include "CorvaneDesktop/AppManagement/ISupportCenterCoordinator.h"
#include "CorvaneDesktop/Shell/SectionCoordinator.h"

namespace CorvaneDesktop {
namespace View {

// Page "SupportCenterCoordinator": holds "SupportCenter", its one page, in "#content-holder". For the
// user-interface loop's thread only.
class SupportCenterCoordinator : public SectionCoordinator<ISupportCenterCoordinator> {
  public:
    SupportCenterCoordinator();

    boost::signals2::connection ConnectReady(const Slot& slot) override { return ConnectLoaded(slot); }
    void ShowSupportCenter() override { ShowChild(0); }
};

}  // namespace View
}  // namespace CorvaneDesktop
