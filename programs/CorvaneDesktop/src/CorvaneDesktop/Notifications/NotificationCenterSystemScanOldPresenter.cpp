#include "CorvaneDesktop/Notifications/NotificationCenterSystemScanOldPresenter.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Scan/ScanStart.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

constexpr std::uint64_t NotificationCenterSystemScanOldFix = 1;
// A finished scan whose results wait for the user.
constexpr std::int32_t NotificationCenterSystemScanOldScannerResultsPending = 3;

const bool NotificationCenterSystemScanOldPresenterRegistered = (NotificationCenterSystemScanOld::Register(), true);

}  // namespace

void NotificationCenterSystemScanOld::Register() {
    RegisterPage();
    RegisterHook<View::IFeatures>(L"Features", &NotificationCenterSystemScanOld::OnFeatures);
    RegisterHook<View::IScanCoordinator>(L"ScanCoordinator", &NotificationCenterSystemScanOld::OnScanCoordinator);
}

void NotificationCenterSystemScanOld::AttachEvents(
    const boost::shared_ptr<View::INotificationCenterSystemScanOld>& view) {
    ConnectLinks(*view);
    Keep(view->ConnectSelectChanged(Guard([this](std::uint64_t index) { ApplyAction(index); })));
    Keep(view->ConnectButtonClicked(Guard([this] {
        if (const auto page = GetView()) ApplyAction(page->SelectedIndex());
    })));
}

void NotificationCenterSystemScanOld::ApplyAction(std::uint64_t index) {
    const boost::shared_ptr<View::IFeatures> features = features_.lock();
    const boost::shared_ptr<View::INotificationCenterCoordinator> coordinator = coordinator_.lock();
    if (!features || !coordinator || !CorvaneCommon::NotificationCenterServer::Instance()->Client()) return;
    const boost::shared_ptr<View::IScanCoordinator> scan = scan_.lock();
    const auto scanner = CorvaneCommon::ScannerServer::Instance()->Client();
    if (scan && scanner) {
        std::int32_t state = 0;
        if (!ContainUserAction(FunctionName("ApplyAction"),
                               [&] { state = static_cast<std::int32_t>(scanner->CurrentState()); }))
            return;
        if (state == NotificationCenterSystemScanOldScannerResultsPending)
            ShowWaitingThreats(scan);
        else if (!SendAction(index))
            return;
    }
    if (index == NotificationCenterSystemScanOldFix) features->ShowScan();
    coordinator->ShowNotificationCenter();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
