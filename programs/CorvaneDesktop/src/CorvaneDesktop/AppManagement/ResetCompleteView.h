#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/AppManagement/IResetComplete.h"

namespace CorvaneDesktop {
namespace View {

// Page "ResetComplete". For the user-interface loop's thread only.
class ResetComplete : public MarkupFrame::BaseView<MarkupFrame::FrameView, IResetComplete> {
  public:
    ResetComplete();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection OnCloseClicked(const Slot& slot) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
