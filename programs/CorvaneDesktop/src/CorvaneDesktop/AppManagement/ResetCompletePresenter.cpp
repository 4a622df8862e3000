#include "CorvaneDesktop/AppManagement/ResetCompletePresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ResetCompletePresenterRegistered = (ResetComplete::Register(L"ResetComplete"), true);

}  // namespace

void ResetComplete::AttachEvents(const boost::shared_ptr<View::IResetComplete>& view) {
    close_ = view->OnCloseClicked(
        Guard([this] { ContainUserAction("CorvaneDesktop::Presenter::ResetComplete::Close", [this] { Close(); }); }));
}

void ResetComplete::Close() {
    const auto client = CorvaneCommon::ApplicationServer::Instance()->Client();
    if (!client) return;
    // Light box 0 is the completion page on the desktop's side (the main window's presenter hides it for 0), whatever
    // name the shared enumeration gives the number.
    client->ShowLightbox(static_cast<CorvaneServiceKernel::Lightbox::Enum>(0), false);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
