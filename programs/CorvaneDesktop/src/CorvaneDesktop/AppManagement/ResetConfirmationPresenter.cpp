#include "CorvaneDesktop/AppManagement/ResetConfirmationPresenter.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ResetConfirmationPresenterRegistered =
    (ResetConfirmation::Register(L"ResetConfirmation"),
     ResetConfirmation::RegisterHook<View::IApplication>(L"Application", &ResetConfirmation::OnApplication), true);

}  // namespace

void ResetConfirmation::AttachEvents(const boost::shared_ptr<View::IResetConfirmation>& view) {
    subscriptions_.clear();
    subscriptions_.emplace_back(view->OnCloseClicked(Guard([this] { Close(); })));
    // A refusal or a failure is told in front, as every page tells it; the question then goes, since the reset
    // it asked about will not happen.
    subscriptions_.emplace_back(view->OnResetClicked(Guard([this] {
        if (!ContainProtectedChange(
                "CorvaneDesktop::Presenter::ResetConfirmation::Reset", [this] { Reset(); },
                Translate("Only an administrator of this computer can reset all settings.")))
            Close();
    })));
    if (const auto callBack = CorvaneCommon::ResetServer::Instance()->CallBack()) {
        subscriptions_.emplace_back(callBack->ConnectResetStarted(Guard([this] { ShowResetting(); })));
        subscriptions_.emplace_back(callBack->ConnectResetFinished(Guard([this] { ShowResetComplete(); })));
    }
}

void ResetConfirmation::Close() {
    if (const boost::shared_ptr<View::IApplication> application = application_.lock())
        application->HideResetConfirmation();
}

void ResetConfirmation::Reset() {
    const boost::shared_ptr<View::IApplication> application = application_.lock();
    if (!application) return;
    // The web-protection client has no part in the reset; a program without it sends nothing all the same.
    if (!CorvaneCommon::WebProtectionServer::Instance()->Client()) return;
    const auto reset = CorvaneCommon::ResetServer::Instance()->Client();
    if (!reset) return;
    reset->Reset();
    application->HideResetConfirmation();
}

void ResetConfirmation::ShowResetting() {
    if (const boost::shared_ptr<View::IApplication> application = application_.lock()) application->ShowResetting();
}

void ResetConfirmation::ShowResetComplete() {
    const boost::shared_ptr<View::IApplication> application = application_.lock();
    if (!application) return;
    application->HideResetting();
    application->ShowResetComplete();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
