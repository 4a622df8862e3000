#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Home/IHomeNoDefinitions.h"

namespace CorvaneDesktop {
namespace View {

// Page "HomeNoDefinitions". For the user-interface loop's thread only.
class HomeNoDefinitions : public MarkupFrame::BaseView<MarkupFrame::FrameView, IHomeNoDefinitions> {
  public:
    HomeNoDefinitions();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection OnStartClicked(const Slot& slot) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
