#pragma once

#include "CorvaneDesktop/Shell/ILoading.h"
#include "MarkupFrame/BaseView.h"
#include "MarkupFrame/FrameView.h"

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
