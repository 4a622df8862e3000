#include "CorvaneDesktop/WebProtection/WebProtectionAddExceptionUrlPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

typedef WebProtectionAddExceptionUrl WebProtectionAddExceptionUrlPage;

const bool WebProtectionAddExceptionUrlPresenterRegistered =
    (WebProtectionAddExceptionUrlPage::Register(L"WebProtectionAddExceptionUrl"),
     WebProtectionAddExceptionUrlPage::RegisterHook<View::IApplication>(
         L"Application", &WebProtectionAddExceptionUrlPage::OnApplication),
     true);

}  // namespace

void WebProtectionAddExceptionUrl::AttachEvents(const boost::shared_ptr<View::IWebProtectionAddExceptionUrl>& view) {
    close_ = view->ConnectCloseClicked(Guard([this] { Close(); }));
}

void WebProtectionAddExceptionUrl::Close() {
    if (const boost::shared_ptr<View::IApplication> window = application_.lock())
        window->HideWebProtectionAddExceptionUrl();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
