#include "CorvaneDesktop/Shell/NoInternetConnectionPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool NoInternetConnectionPresenterRegistered =
    (NoInternetConnection::RegisterWithApplication(L"NoInternetConnection"), true);

}  // namespace

void NoInternetConnection::AttachEvents(const boost::shared_ptr<View::INoInternetConnection>& view) {
    view->ConnectClose(Guard([this] { HideLightBox(&View::IApplication::HideNoInternetConnection); }));
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
