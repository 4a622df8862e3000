#include "CorvaneDesktop/NetworkProtection/NetworkProtectionPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

typedef CorvaneCommon::NetworkProtectionServer NetworkProtectionConnection;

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
    Keep(view->ConnectEnabledClicked(Guard([this] { TurnOff(); })));
    Keep(view->ConnectDisabledClicked(Guard([this] { TurnOn(); })));

    // What the callback carries is not used: the state is asked again. A page that loads while the program is
    // connected hears the Started it missed at once (the application connection's rule for late slots).
    const auto update = Guard([this] { UpdateState(); });
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(update));
    if (const auto callBack = NetworkProtectionConnection::Instance()->CallBack())
        Keep(callBack->ConnectEnabled([update](bool) { update(); }));
    ShowNotInitialized();
}

void NetworkProtection::ShowNotInitialized() {
    if (const boost::shared_ptr<View::INetworkProtection> view = GetView())
        view->SetState(View::FeatureState::NotInitialized);
}

void NetworkProtection::UpdateState() {
    if (!GetView()) return;
    ContainRemoteFailure(CORVANE_PAGE_FUNCTION("UpdateState"), [this] {
        // Installed, Initialized, Enabled, each asked only when the one before did not decide.
        const auto state = QueryFeatureState<NetworkProtectionConnection>();
        const boost::shared_ptr<View::INetworkProtection> view = GetView();
        if (!state || !view) return;
        view->SetSwitchRefusals(L"", SwitchRefusalsOf<CorvaneServiceKernel::IRpcNetworkProtection::Method::Enable>(
                                         "turn off network protection", "turn on network protection"));
        view->SetState(*state);
        view->EnableAdvancedSettings(*state == View::FeatureState::Enabled);
    });
}

void NetworkProtection::OpenAdvancedSettings() {
    if (const boost::shared_ptr<View::INetworkProtectionCoordinator> coordinator = coordinator_.lock())
        coordinator->ShowAdvancedSettings();
}

void NetworkProtection::OfferInstallation() {
    ContainUserAction(CORVANE_PAGE_FUNCTION("OfferInstallation"),
                      [this] { CorvaneDesktop::Presenter::RequestFeatureInstallation(application_, compatibility_); });
}

void NetworkProtection::Enable(bool enable) {
    // Switching off lowers protection, which the service leaves to administrators.
    ContainProtectedChange(enable ? CORVANE_PAGE_FUNCTION("TurnOn") : CORVANE_PAGE_FUNCTION("TurnOff"), [enable] {
        if (const auto client = NetworkProtectionConnection::Instance()->Client()) client->Enable(enable);
    });
}

}  // namespace Presenter
}  // namespace CorvaneDesktop

#undef CORVANE_PAGE_FUNCTION
