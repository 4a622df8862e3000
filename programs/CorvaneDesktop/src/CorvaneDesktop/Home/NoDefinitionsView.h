#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Home/INoDefinitions.h"

namespace CorvaneDesktop {
namespace View {

// Page "NoDefinitions": a click is tested against close, then retry, each on its own. For the user-interface loop's
// thread only.
class NoDefinitions : public MarkupFrame::BaseView<MarkupFrame::FrameView, INoDefinitions> {
  public:
    NoDefinitions();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection OnCloseClicked(const Slot& slot) override;
    boost::signals2::connection OnRetryClicked(const Slot& slot) override;

    void SetState(std::int32_t state) override;
    void SetProgress(double percent) override;
    void SetText(const std::wstring& text) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
