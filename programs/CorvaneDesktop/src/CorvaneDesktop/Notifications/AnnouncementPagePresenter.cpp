#include "CorvaneDesktop/Notifications/AnnouncementPagePresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Notifications/AnnouncementKinds.h"
#include "CorvaneDesktop/Shell/AddressOpening.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "PlatformHelpers/ProcessHelper/Process.h"

#include <cwctype>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool AnnouncementPagePresenterRegistered = (AnnouncementPage<View::Announcement::Notice>::Register(),
                                                  AnnouncementContent<View::Announcement::Notice>::Register(),
                                                  AnnouncementPage<View::Announcement::Promo>::Register(),
                                                  AnnouncementContent<View::Announcement::Promo>::Register(), true);

bool StartsWithWithoutCase(const std::wstring& text, const std::wstring& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(static_cast<std::wint_t>(text[i])) != static_cast<std::wint_t>(prefix[i])) return false;
    return true;
}

}  // namespace

bool IsWebAddress(const std::wstring& address) {
    return StartsWithWithoutCase(address, L"http://") || StartsWithWithoutCase(address, L"https://");
}

template <class Kind>
void AnnouncementPage<Kind>::Register() {
    Base::Register(View::AnnouncementPageName<Kind>());
    Base::template RegisterHook<View::INotificationCenterCoordinator>(L"NotificationCenterCoordinator",
                                                                      &AnnouncementPage::OnCoordinator);
}

template <class Kind>
void AnnouncementPage<Kind>::AttachEvents(const boost::shared_ptr<View::IAnnouncementPage<Kind>>& view) {
    subscriptions_.clear();
    subscriptions_.emplace_back(
        view->ConnectNotificationCenterClicked(this->Guard([this] { ShowNotificationCenter(); })));
    subscriptions_.emplace_back(view->ConnectBackClicked(this->Guard([this] { ShowNotificationCenter(); })));
    subscriptions_.emplace_back(
        CorvaneCommon::ApplicationServer::Instance()->OnStarted(this->Guard([this] { OnServiceStarted(); })));
}

template <class Kind>
void AnnouncementPage<Kind>::ShowNotificationCenter() {
    if (const boost::shared_ptr<View::INotificationCenterCoordinator> coordinator = coordinator_.lock())
        coordinator->ShowNotificationCenter();
}

template <class Kind>
void AnnouncementPage<Kind>::OnServiceStarted() {
    if (const boost::shared_ptr<View::IAnnouncementPage<Kind>> view = this->GetView()) view->ShowContent();
}

template <class Kind>
void AnnouncementContent<Kind>::Register() {
    Base::Register(View::AnnouncementContentName<Kind>());
    Base::template RegisterHook<View::INotificationCenterCoordinator>(L"NotificationCenterCoordinator",
                                                                      &AnnouncementContent::OnCoordinator);
    Base::template RegisterHook<View::IApplication>(L"Application", &AnnouncementContent::OnApplication);
}

template <class Kind>
void AnnouncementContent<Kind>::AttachEvents(const boost::shared_ptr<View::IAnnouncementContent<Kind>>& view) {
    subscriptions_.clear();
    subscriptions_.emplace_back(
        view->ConnectYesClicked(this->Guard([this](const std::wstring& address) { OnYes(address); })));
    subscriptions_.emplace_back(view->ConnectNoClicked(this->Guard([this] { OnNo(); })));
}

template <class Kind>
void AnnouncementContent<Kind>::OnYes(const std::wstring& address) {
    Dismiss(&address);
}

template <class Kind>
void AnnouncementContent<Kind>::OnNo() {
    Dismiss(nullptr);
}

template <class Kind>
void AnnouncementContent<Kind>::Dismiss(const std::wstring* address) {
    const boost::shared_ptr<View::INotificationCenterCoordinator> coordinator = coordinator_.lock();
    if (!coordinator) return;
    const auto client = CorvaneCommon::NotificationCenterServer::Instance()->Client();
    if (!client) return;
    // Anything but a web address (a program, a local file) is never handed to the shell.
    if (address && IsWebAddress(*address))
        OpenAddress("CorvaneDesktop::Presenter::AnnouncementContent::Open", *address);
    const bool dismissed = ContainProtectedChange("CorvaneDesktop::Presenter::AnnouncementContent::Dismiss", [&] {
        client->Action(View::AnnouncementKind<Kind>::Type, CorvaneServiceKernel::NotificationAction::Dismissed);
    });
    if (dismissed) coordinator->ShowNotificationCenter();
}

template class AnnouncementPage<View::Announcement::Notice>;
template class AnnouncementPage<View::Announcement::Promo>;
template class AnnouncementContent<View::Announcement::Notice>;
template class AnnouncementContent<View::Announcement::Promo>;

}  // namespace Presenter
}  // namespace CorvaneDesktop
