#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Shell/ILoading.h"

namespace CorvaneDesktop {
namespace View {

// Page "Loading".
class Loading : public MarkupFrame::BaseView<MarkupFrame::FrameView, ILoading> {
  public:
    Loading();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectClose(const Slot& slot) override;
    void SetText(const std::wstring& text) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
