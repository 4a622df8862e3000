#pragma once

#include "CorvaneDesktop/Shell/INoInternetConnection.h"
#include "MarkupFrame/BaseView.h"
#include "MarkupFrame/FrameView.h"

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
