#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Shell/IServiceUnavailable.h"

namespace CorvaneDesktop {
namespace View {

// Page "ServiceUnavailable": no control; the main window shows and withdraws it. For the user-interface loop's thread
// only.
class ServiceUnavailable : public MarkupFrame::BaseView<MarkupFrame::FrameView, IServiceUnavailable> {
  public:
    ServiceUnavailable();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
