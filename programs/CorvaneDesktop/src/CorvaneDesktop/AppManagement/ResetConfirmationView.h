#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/AppManagement/IResetConfirmation.h"

namespace CorvaneDesktop {
namespace View {

// Page "ResetConfirmation": a click is tested against close, then reset, each on its own. For the user-interface loop's
// thread only.
class ResetConfirmation : public MarkupFrame::BaseView<MarkupFrame::FrameView, IResetConfirmation> {
  public:
    ResetConfirmation();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection OnCloseClicked(const Slot& slot) override;
    boost::signals2::connection OnResetClicked(const Slot& slot) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
