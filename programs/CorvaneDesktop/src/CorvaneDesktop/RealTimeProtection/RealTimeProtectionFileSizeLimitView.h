#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtectionFileSizeLimit.h"

namespace CorvaneDesktop {
namespace View {

// Page "RealTimeProtectionFileSizeLimit": the input "#real-time-protection-file-size-limit-input", the buttons
// "-ok" and "-cancel" (a click is tested against both) and the page's validity holder ("div[state-valid]"). For
// the user-interface loop's thread only.
class RealTimeProtectionFileSizeLimit
    : public MarkupFrame::BaseView<MarkupFrame::FrameView, IRealTimeProtectionFileSizeLimit> {
  public:
    RealTimeProtectionFileSizeLimit();

    boost::signals2::connection ConnectReady(const Slot& slot) override;
    boost::signals2::connection ConnectCancelClicked(const Slot& slot) override;
    boost::signals2::connection ConnectOkClicked(const Slot& slot) override;

    void SetMaxFileSize(const std::wstring& megabytes) override;
    std::wstring MaxFileSize() override;
    void ShowInvalid() override;

  private:
    boost::intrusive_ptr<MarkupFrame::IElement> Find(const wchar_t* selector);
};

}  // namespace View
}  // namespace CorvaneDesktop
