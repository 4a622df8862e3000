#include "CorvaneDesktop/Shell/MessageBoxView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const wchar_t* const ButtonSelectors[] = {L"#message-box-left", L"#message-box-middle", L"#message-box-right"};

bool IsButton(int button) { return button >= IMessageBox::Left && button <= IMessageBox::Right; }

const bool MessageBoxViewRegistered = (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
                                           L"MessageBox", [] { return boost::make_shared<MessageBox>(); }),
                                       true);

}  // namespace

MessageBox::MessageBox() : BaseView(L"MessageBox.htm", {}, MarkupFrame::ClickDispatch::FirstMatch) {}

boost::signals2::connection MessageBox::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }

boost::signals2::connection MessageBox::ConnectLeftButton(const ButtonSlot& slot) {
    return buttons_[Left].connect(slot);
}

boost::signals2::connection MessageBox::ConnectMiddleButton(const ButtonSlot& slot) {
    return buttons_[Middle].connect(slot);
}

boost::signals2::connection MessageBox::ConnectRightButton(const ButtonSlot& slot) {
    return buttons_[Right].connect(slot);
}

boost::signals2::connection MessageBox::ConnectClosed(const Slot& slot) { return closed_.connect(slot); }

void MessageBox::SetActionType(ActionType::Enum actionType) { actionType_ = actionType; }

void MessageBox::SetTitle(const std::wstring& title) {
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#message-box-title", title);
}

void MessageBox::SetText(const std::wstring& text) {
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#message-box-text", text);
}

void MessageBox::ShowButton(int button) {
    if (IsButton(button)) MarkupFrame::Detail::PageElements::Show(Document(), ButtonSelectors[button]);
}

void MessageBox::HideButton(int button) {
    if (IsButton(button)) MarkupFrame::Detail::PageElements::Hide(Document(), ButtonSelectors[button]);
}

void MessageBox::SetButtonText(int button, const std::wstring& text) {
    if (IsButton(button)) MarkupFrame::Detail::PageElements::SetText(Document(), ButtonSelectors[button], text);
}

void MessageBox::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (element) {
        for (int button = Left; button <= Right; ++button) {
            if (element->Matches(ButtonSelectors[button])) {
                buttons_[button](static_cast<ActionType::Enum>(actionType_));
                break;
            }
        }
    }
    actionType_ = ActionType::None;
    closed_();
}

}  // namespace View
}  // namespace CorvaneDesktop
