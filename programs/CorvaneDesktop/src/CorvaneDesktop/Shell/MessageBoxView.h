#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneDesktop {
namespace View {

// Page "MessageBox".
class MessageBox : public MarkupFrame::BaseView<MarkupFrame::FrameView, IMessageBox> {
  public:
    MessageBox();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectLeftButton(const ButtonSlot& slot) override;
    boost::signals2::connection ConnectMiddleButton(const ButtonSlot& slot) override;
    boost::signals2::connection ConnectRightButton(const ButtonSlot& slot) override;
    boost::signals2::connection ConnectClosed(const Slot& slot) override;
    void SetActionType(ActionType::Enum actionType) override;
    void SetTitle(const std::wstring& title) override;
    void SetText(const std::wstring& text) override;
    void ShowButton(int button) override;
    void HideButton(int button) override;
    void SetButtonText(int button, const std::wstring& text) override;

    // The button that matched fires with the action type; whatever matched, the type goes back to 0 and the box
    // reports that it closes.
    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  private:
    boost::signals2::signal<void(ActionType::Enum)> buttons_[3];
    boost::signals2::signal<void()> closed_;
    std::int32_t actionType_ = ActionType::None;
};

}  // namespace View
}  // namespace CorvaneDesktop
