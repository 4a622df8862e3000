#include "CorvaneDesktop/NetworkProtection/NetworkProtectionAdvancedSettingsPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneDesktop/NetworkProtection/FirewallChange.h"
#include "CorvaneDesktop/NetworkProtection/SectionPage.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

typedef NetworkProtectionAdvancedSettings NetworkProtectionAdvancedSettingsPage;

const bool NetworkProtectionAdvancedSettingsPresenterRegistered =
    (NetworkProtectionAdvancedSettingsPage::Register(L"NetworkProtectionAdvancedSettings"),
     NetworkProtectionAdvancedSettingsPage::RegisterHook<View::INetworkProtectionCoordinator>(
         L"NetworkProtectionCoordinator", &NetworkProtectionAdvancedSettingsPage::OnCoordinator),
     true);

}  // namespace

void NetworkProtectionAdvancedSettings::AttachEvents(
    const boost::shared_ptr<View::INetworkProtectionAdvancedSettings>& view) {
    subscriptions_.clear();
    const auto show = [this](void (View::INetworkProtectionCoordinator::*page)()) {
        return Guard([this, page] { ShowSectionPage(coordinator_, page); });
    };
    Keep(view->ConnectNetworkProtectionClicked(show(&View::INetworkProtectionCoordinator::ShowNetworkProtection)));
    Keep(view->ConnectBackClicked(show(&View::INetworkProtectionCoordinator::ShowNetworkProtection)));
    Keep(
        view->ConnectManageApplicationsRulesClicked(show(&View::INetworkProtectionCoordinator::ShowApplicationsRules)));
    Keep(view->ConnectManageAdaptersSettingsClicked(show(&View::INetworkProtectionCoordinator::ShowAdaptersSettings)));

    decltype(settings_)::Page page;
    // A switch of a firewall that has not started yet shows so; its setting is not asked until it has.
    page.started = [](decltype(settings_)::Stub& client) { return client.Initialized(); };
    page.readOnCallback = true;
    // The default action is every user's, raising or lowering: its refusal is not a lowering's.
    page.administratorRefusal = [] { return FirewallRefusalText(); };
    settings_.Attach(view, subscriptions_, {}, std::move(page));

    // A page that loads while the program is connected hears the Started it missed at once (the application
    // connection's rule for late slots).
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this] { UpdateAll(); })));
}

void NetworkProtectionAdvancedSettings::UpdateAll() { settings_.Refresh(); }

}  // namespace Presenter
}  // namespace CorvaneDesktop
