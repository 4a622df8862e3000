#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"

#include "CorvaneClient/MarkupFrame/GuiLoopAction.h"

namespace CorvaneDesktop {
namespace Presenter {

void AskMessageBox(const boost::weak_ptr<View::IMessageBox>& messageBox,
                   const boost::weak_ptr<View::IApplication>& application, View::IMessageBox::ActionType::Enum type,
                   const std::wstring& title, const std::wstring& text, const char* rightButton,
                   const char* middleButton, BoxPlace place) {
    const boost::shared_ptr<View::IMessageBox> box = messageBox.lock();
    const boost::shared_ptr<View::IApplication> window = application.lock();
    if (!box || !window) return;
    box->SetActionType(type);
    box->SetTitle(title);
    box->SetText(text);
    if (type != View::IMessageBox::ActionType::None) {
        box->HideButton(View::IMessageBox::Middle);
        box->SetButtonText(View::IMessageBox::Right, Translate(rightButton));
        box->SetButtonText(View::IMessageBox::Left, Translate("Yes"));
        box->ShowButton(View::IMessageBox::Left);
        box->ShowButton(View::IMessageBox::Right);
    } else {
        box->HideButton(View::IMessageBox::Right);
        box->HideButton(View::IMessageBox::Left);
        box->SetButtonText(View::IMessageBox::Middle, Translate(middleButton));
        box->ShowButton(View::IMessageBox::Middle);
    }
    if (place == BoxPlace::InFront)
        window->ShowMessageBoxInFront();
    else
        window->ShowMessageBox();
}

void AfterQuestionCloses(const boost::intrusive_ptr<MarkupFrame::IGuiLoop>& loop, const boost::function<void()>& step) {
    if (!loop) return step();
    loop->Post(MarkupFrame::Detail::GuiLoopAction::Create(step));
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
