#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/WebProtection/IWebProtectionAddExceptionUrl.h"

namespace CorvaneDesktop {
namespace View {

// Page "WebProtectionAddExceptionUrl": the input "#web-protection-add-exception-url-input", the error line, the add
// and close buttons and the validity holder ("div[state-valid]"). A click is tested against close, then add, and
// raises both when it matches both. The add button follows the text as the user types (no script of the page
// does it), so an empty address cannot be added. For the user-interface loop's thread only.
class WebProtectionAddExceptionUrl
    : public MarkupFrame::BaseView<MarkupFrame::FrameView, IWebProtectionAddExceptionUrl> {
  public:
    WebProtectionAddExceptionUrl();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectCloseClicked(const Slot& slot) override;
    boost::signals2::connection ConnectAddUrlClicked(const Slot& slot) override;

    std::wstring GetUrl() override;
    void ClearUrl() override;
    void Reset() override;
    void ShowError(const std::wstring& text) override;

    void InputChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  protected:
    // The field takes what the service takes of an address.
    void Ready() override;
};

}  // namespace View
}  // namespace CorvaneDesktop
