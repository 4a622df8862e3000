#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanAddExceptionType.h"

namespace CorvaneDesktop {
namespace View {

// Page "ScanAddExceptionType": the extension input, the add and close buttons, the error text and the page's
// validity holder ("div[state-valid]"). A click is tested against both buttons. The add button follows the text
// as the user types, so an empty text cannot be added from this page. For the user-interface loop's thread only.
class ScanAddExceptionType : public MarkupFrame::BaseView<MarkupFrame::FrameView, IScanAddExceptionType> {
  public:
    ScanAddExceptionType();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectClose(const Slot& slot) override;
    boost::signals2::connection ConnectAdd(const Slot& slot) override;

    std::wstring Extension() override;
    void ClearExtension() override;
    void EnableAdd(bool enable) override;
    void Reset() override;
    void ShowError(const std::wstring& text) override;

    void InputChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  protected:
    // The field takes what the service takes of an extension.
    void Ready() override;

  private:
    boost::intrusive_ptr<MarkupFrame::IElement> Find(const wchar_t* selector);
};

}  // namespace View
}  // namespace CorvaneDesktop
