#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanCleaning.h"

namespace CorvaneDesktop {
namespace View {

// Page "ScanCleaning". A click is tested against the three buttons. For the user-interface loop's thread only.
class ScanCleaning : public MarkupFrame::BaseView<MarkupFrame::FrameView, IScanCleaning> {
  public:
    ScanCleaning();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectPauseClean(const Slot& slot) override;
    boost::signals2::connection ConnectResumeClean(const Slot& slot) override;
    boost::signals2::connection ConnectStopClean(const Slot& slot) override;

    void SetProgress(CorvaneServiceKernel::ScannerProgress progress) override;
    void ShowPaused() override;
    void ShowNormal() override;

  private:
    void SetState(const wchar_t* state);
};

}  // namespace View
}  // namespace CorvaneDesktop
