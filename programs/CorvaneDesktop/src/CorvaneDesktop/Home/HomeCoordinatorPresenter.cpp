/*
 * Puts one of three home pages in front according to the notification center. Home clicks,
 * notification changes and service starts all run the same guarded update, which queries the
 * client and tells the view what to show.
 */
#include "CorvaneDesktop/Home/HomeCoordinatorPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool HomeCoordinatorPresenterRegistered =
    (HomeCoordinator::Register(L"HomeCoordinator"),
     HomeCoordinator::RegisterHook<View::IFeatures>(L"Features", &HomeCoordinator::OnFeatures), true);

}  // namespace

void HomeCoordinator::AttachEvents(const boost::shared_ptr<View::IHomeCoordinator>& view) {
    view->ShowHome();
    // Destroying the scoped connections disconnects them, so attaching again does not leave update
    // running twice for one event.
    subscriptions_.clear();
    const auto update = Guard([this] {
        ContainRemoteFailure("CorvaneDesktop::Presenter::HomeCoordinator::UpdateCurrentPage",
                             [this] { UpdateCurrentPage(); });
    });
    if (const boost::shared_ptr<View::IFeatures> features = features_.lock())
        subscriptions_.emplace_back(features->OnHomeClicked(update));
    if (const auto callBack = CorvaneCommon::NotificationCenterServer::Instance()->CallBack())
        subscriptions_.emplace_back(callBack->ConnectChanged(update));
    subscriptions_.emplace_back(CorvaneCommon::ApplicationServer::Instance()->OnStarted(update));
}

void HomeCoordinator::UpdateCurrentPage() {
    const boost::shared_ptr<View::IHomeCoordinator> view = GetView();
    if (!view) return;
    const auto client = CorvaneCommon::NotificationCenterServer::Instance()->Client();
    // Without a client there is nothing to decide by, and the page in front stays.
    if (!client) return;
    // The order of the tests is the priority: when both notifications are actual, this return
    // keeps the software update page from being shown.
    if (client->Actual(CorvaneServiceKernel::NotificationType::NoDefinitions)) {
        view->ShowHomeNoDefinitions();
        return;
    }
    if (client->Actual(CorvaneServiceKernel::NotificationType::SoftwareUpdateAvailable)) {
        view->ShowHomeSoftwareUpdateAvailable();
        return;
    }
    view->ShowHome();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
