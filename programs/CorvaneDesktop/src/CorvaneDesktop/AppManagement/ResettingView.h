#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/AppManagement/IResetting.h"

namespace CorvaneDesktop {
namespace View {

// Page "Resetting": no control. For the user-interface loop's thread only.
class Resetting : public MarkupFrame::BaseView<MarkupFrame::FrameView, IResetting> {
  public:
    Resetting();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
