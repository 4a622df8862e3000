#include "CorvaneDesktop/NetworkProtection/NetworkProtectionPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool NetworkProtectionPresenterRegistered =
    (NetworkProtection::Register(L"NetworkProtection"),
     NetworkProtection::RegisterHook<View::IApplication>(L"Application", &NetworkProtection::OnApplication),
     NetworkProtection::RegisterHook<View::ICompatibilityIssues>(L"CompatibilityIssues",
                                                                 &NetworkProtection::OnCompatibilityIssues),
     NetworkProtection::RegisterHook<View::INetworkProtectionCoordinator>(L"NetworkProtectionCoordinator",
                                                                          &NetworkProtection::OnCoordinator),
     true);

#define CORVANE_PAGE_FUNCTION(name) "CorvaneDesktop::Presenter::NetworkProtection::" name

}  // namespace

void NetworkProtection::AttachEvents(const boost::shared_ptr<View::INetworkProtection>& view) {
    subscriptions_.clear();
    Keep(view->ConnectAdvancedSettingsClicked(Guard([this] { OpenAdvancedSettings(); })));
    Keep(view->ConnectNotInstalledClicked(Guard([this] { OfferInstallation(); })));

    // The switch is the feature's of four faces: Installed, Initialized, Enabled, each asked only when the one before
    // did not decide. Its callback reads it again, whatever it carries. Both ways go through the guarded change.
    using Binding = decltype(settings_);
    Binding::Page page;
    page.installed = [](Binding::Stub& client) { return client.Installed(); };
    page.started = [](Binding::Stub& client) { return client.Initialized(); };
    page.readOnCallback = true;
    settings_.Attach(view, subscriptions_, {}, std::move(page));
    // A page that loads while the program is connected hears the Started it missed at once (the application
    // connection's rule for late slots).
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this] { settings_.Refresh(); })));
}

void NetworkProtection::OpenAdvancedSettings() {
    if (const boost::shared_ptr<View::INetworkProtectionCoordinator> coordinator = coordinator_.lock())
        coordinator->ShowAdvancedSettings();
}

void NetworkProtection::OfferInstallation() {
    ContainUserAction(CORVANE_PAGE_FUNCTION("OfferInstallation"),
                      [this] { CorvaneDesktop::Presenter::RequestFeatureInstallation(application_, compatibility_); });
}

}  // namespace Presenter
}  // namespace CorvaneDesktop

#undef CORVANE_PAGE_FUNCTION
