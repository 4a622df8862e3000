#include "CorvaneDesktop/Notifications/NotificationCenterSoftwareUpdateAvailablePresenter.h"

#include "CorvaneClient/CorvaneCommon/ApplicationUpdaterHelper.h"
#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "PlatformHelpers/SystemHelper/OSVersion.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool NotificationCenterSoftwareUpdateAvailablePresenterRegistered =
    (NotificationCenterSoftwareUpdateAvailable::Register(), true);

}  // namespace

void NotificationCenterSoftwareUpdateAvailable::Register() {
    RegisterPage();
    RegisterApplication();
}

void NotificationCenterSoftwareUpdateAvailable::AttachEvents(
    const boost::shared_ptr<View::INotificationCenterSoftwareUpdateAvailable>& view) {
    ConnectLinks(*view);
    Keep(view->ConnectButtonClicked(Guard([this] { UpdateNow(); })));
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this] { UpdateShield(); })));
}

void NotificationCenterSoftwareUpdateAvailable::UpdateShield() {
    const boost::shared_ptr<View::INotificationCenterSoftwareUpdateAvailable> view = GetView();
    if (!view) return;
    // From the first version that asks an administrator's consent on; this system is no such version.
    view->ShowShield(SystemHelper::OSVersion().Type() >= SystemHelper::OSVersion::OSWinVista);
}

void NotificationCenterSoftwareUpdateAvailable::UpdateNow() {
    if (!CorvaneCommon::ApplicationUpdaterHelper::StartApplicationUpdate()) return;
    if (const boost::shared_ptr<View::IApplication> application = application_.lock()) application->Close();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
