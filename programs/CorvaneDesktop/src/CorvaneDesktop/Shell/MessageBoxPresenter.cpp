#include "CorvaneDesktop/Shell/MessageBoxPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool MessageBoxPresenterRegistered = (MessageBox::RegisterWithApplication(L"MessageBox"), true);

}  // namespace

void MessageBox::AttachEvents(const boost::shared_ptr<View::IMessageBox>& view) {
    view->ConnectClosed(Guard([this] { HideLightBox(&View::IApplication::HideMessageBox); }));
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
