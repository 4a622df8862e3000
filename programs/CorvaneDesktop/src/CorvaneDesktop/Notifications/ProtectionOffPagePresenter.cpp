#include "CorvaneDesktop/Notifications/ProtectionOffPagePresenter.h"

#include "CorvaneDesktop/Shell/PinRoad.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

constexpr std::uint64_t ProtectionOffPageFix = 1;

const bool ProtectionOffPagePresenterRegistered = (NotificationCenterAutomaticDefinitionsUpdateDisabled::Register(),
                                                   NotificationCenterRealTimeProtectionDisabled::Register(),
                                                   NotificationCenterEmailProtectionDisabled::Register(), true);

}  // namespace

template <class Kind>
void ProtectionOffPage<Kind>::Register() {
    ProtectionOffPage::RegisterPage();
    ProtectionOffPage::RegisterApplication();
    ProtectionOffPage::Base::template RegisterHook<View::IPinValidation>(L"PinValidation",
                                                                         &ProtectionOffPage::OnPinValidation);
}

template <class Kind>
void ProtectionOffPage<Kind>::AttachEvents(const boost::shared_ptr<View::INotificationDetailPage<Kind>>& view) {
    this->ConnectLinks(*view);
    this->Keep(view->ConnectSelectChanged(this->Guard([this](std::uint64_t index) { ApplyAction(index); })));
    this->Keep(view->ConnectButtonClicked(this->Guard([this] {
        if (const auto page = this->GetView()) ApplyAction(page->SelectedIndex());
    })));
}

template <class Kind>
void ProtectionOffPage<Kind>::ApplyAction(std::uint64_t index) {
    // Guarded: an action the PIN prompt still holds does nothing once this presenter is gone.
    const boost::function<void()> action = this->Guard([this, index] { Send(index); });
    if (index == ProtectionOffPageFix)
        CallWithPin(action);
    else
        action();
}

template <class Kind>
void ProtectionOffPage<Kind>::CallWithPin(const boost::function<void()>& action) {
    const char* const function = View::NotificationDetailKind<Kind>::Function;
    ContainRemoteFailure(function, [&] {
        ::CorvaneDesktop::Presenter::CallWithPin(function, this->application_, pinValidation_, action);
    });
}

template <class Kind>
void ProtectionOffPage<Kind>::Send(std::uint64_t index) {
    const boost::shared_ptr<View::INotificationCenterCoordinator> coordinator = this->coordinator_.lock();
    if (!coordinator || !this->SendAction(index)) return;
    coordinator->ShowNotificationCenter();
}

template class ProtectionOffPage<View::NotificationDetail::AutomaticDefinitionsUpdateDisabled>;
template class ProtectionOffPage<View::NotificationDetail::RealTimeProtectionDisabled>;
template class ProtectionOffPage<View::NotificationDetail::EmailProtectionDisabled>;

}  // namespace Presenter
}  // namespace CorvaneDesktop
