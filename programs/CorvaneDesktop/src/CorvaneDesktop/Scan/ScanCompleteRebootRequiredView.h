#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanCompleteRebootRequired.h"

namespace CorvaneDesktop {
namespace View {

// Page "ScanCompleteRebootRequired". A click is tested against both buttons.
class ScanCompleteRebootRequired : public MarkupFrame::BaseView<MarkupFrame::FrameView, IScanCompleteRebootRequired> {
  public:
    ScanCompleteRebootRequired();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectRebootLater(const Slot& slot) override;
    boost::signals2::connection ConnectRebootNow(const Slot& slot) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
