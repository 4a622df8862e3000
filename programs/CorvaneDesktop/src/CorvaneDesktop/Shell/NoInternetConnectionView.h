#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Shell/INoInternetConnection.h"

namespace CorvaneDesktop {
namespace View {

// Page "NoInternetConnection".
class NoInternetConnection : public MarkupFrame::BaseView<MarkupFrame::FrameView, INoInternetConnection> {
  public:
    NoInternetConnection();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectClose(const Slot& slot) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
