#include "CorvaneDesktop/NetworkProtection/NetworkProtectionAdvancedSettingsPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/NetworkProtection/FirewallChange.h"
#include "CorvaneDesktop/NetworkProtection/SectionPage.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"

#include <functional>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

typedef NetworkProtectionAdvancedSettings NetworkProtectionAdvancedSettingsPage;
typedef View::INetworkProtectionAdvancedSettings NetworkProtectionAdvancedSettingsV;
typedef CorvaneCommon::NetworkProtectionServer NetworkProtectionAdvancedSettingsConnection;
typedef CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcNetworkProtection>
    NetworkProtectionAdvancedSettingsClient;

const bool NetworkProtectionAdvancedSettingsPresenterRegistered =
    (NetworkProtectionAdvancedSettingsPage::Register(L"NetworkProtectionAdvancedSettings"),
     NetworkProtectionAdvancedSettingsPage::RegisterHook<View::INetworkProtectionCoordinator>(
         L"NetworkProtectionCoordinator", &NetworkProtectionAdvancedSettingsPage::OnCoordinator),
     true);

#define CORVANE_PAGE_FUNCTION(name) "CorvaneDesktop::Presenter::NetworkProtectionAdvancedSettings::" name

// A setter of the service, sent when the program is connected; a refusal is told to the user, in the words given
// (those of a switch turned off unless others are). False when it did not complete.
bool NetworkProtectionAdvancedSettingsSend(const char* function,
                                           const std::function<void(NetworkProtectionAdvancedSettingsClient&)>& call,
                                           const std::wstring& refusal = ProtectedChangeRefusalText()) {
    return ContainProtectedChange(
        function,
        [&call] {
            if (const auto client = NetworkProtectionAdvancedSettingsConnection::Instance()->Client()) call(*client);
        },
        refusal);
}

// A switch's state: not initialised, else on or off as its getter answers (a setting of the installed feature
// this page belongs to). None when not connected.
boost::optional<std::int32_t> SwitchState(bool (NetworkProtectionAdvancedSettingsClient::*getter)()) {
    CorvaneCommon::FeatureQuestion<NetworkProtectionAdvancedSettingsClient> setting;
    setting.enabled = getter;
    setting.askInstalled = false;
    const auto state = QueryFeatureState<NetworkProtectionAdvancedSettingsConnection>(setting);
    if (!state) return boost::none;
    return static_cast<std::int32_t>(*state);
}

}  // namespace

void NetworkProtectionAdvancedSettings::AttachEvents(
    const boost::shared_ptr<NetworkProtectionAdvancedSettingsV>& view) {
    subscriptions_.clear();
    const auto setter = [&](boost::signals2::connection (NetworkProtectionAdvancedSettingsV::*connect)(
                                const NetworkProtectionAdvancedSettingsV::Slot&),
                            const char* function, std::function<void(NetworkProtectionAdvancedSettingsClient&)> call) {
        Keep(((*view).*connect)(Guard([function, call] { NetworkProtectionAdvancedSettingsSend(function, call); })));
    };
    Keep(view->ConnectNetworkProtectionClicked(
        Guard([this] { ShowSectionPage(coordinator_, &View::INetworkProtectionCoordinator::ShowNetworkProtection); })));
    Keep(view->ConnectBackClicked(
        Guard([this] { ShowSectionPage(coordinator_, &View::INetworkProtectionCoordinator::ShowNetworkProtection); })));
    setter(&NetworkProtectionAdvancedSettingsV::ConnectInternetConnectionSharingEnabledClicked,
           CORVANE_PAGE_FUNCTION("EnableIsc"),
           [](NetworkProtectionAdvancedSettingsClient& client) { client.EnableIsc(false); });
    setter(&NetworkProtectionAdvancedSettingsV::ConnectInternetConnectionSharingDisabledClicked,
           CORVANE_PAGE_FUNCTION("EnableIsc"),
           [](NetworkProtectionAdvancedSettingsClient& client) { client.EnableIsc(true); });
    setter(&NetworkProtectionAdvancedSettingsV::ConnectBlockPortScansEnabledClicked,
           CORVANE_PAGE_FUNCTION("EnableBlockPortScans"),
           [](NetworkProtectionAdvancedSettingsClient& client) { client.EnableBlockPortScans(false); });
    setter(&NetworkProtectionAdvancedSettingsV::ConnectBlockPortScansDisabledClicked,
           CORVANE_PAGE_FUNCTION("EnableBlockPortScans"),
           [](NetworkProtectionAdvancedSettingsClient& client) { client.EnableBlockPortScans(true); });
    setter(&NetworkProtectionAdvancedSettingsV::ConnectMonitorProcessChangesEnabledClicked,
           CORVANE_PAGE_FUNCTION("EnableMonitorProcessChanges"),
           [](NetworkProtectionAdvancedSettingsClient& client) { client.EnableMonitorProcessChanges(false); });
    setter(&NetworkProtectionAdvancedSettingsV::ConnectMonitorProcessChangesDisabledClicked,
           CORVANE_PAGE_FUNCTION("EnableMonitorProcessChanges"),
           [](NetworkProtectionAdvancedSettingsClient& client) { client.EnableMonitorProcessChanges(true); });
    Keep(view->ConnectDefaultActionSelected(
        Guard([this](CorvaneNetworkProtection::Action::Enum action) { ChangeDefaultAction(action); })));
    Keep(view->ConnectManageApplicationsRulesClicked(
        Guard([this] { ShowSectionPage(coordinator_, &View::INetworkProtectionCoordinator::ShowApplicationsRules); })));
    Keep(view->ConnectManageAdaptersSettingsClicked(
        Guard([this] { ShowSectionPage(coordinator_, &View::INetworkProtectionCoordinator::ShowAdaptersSettings); })));

    // A page that loads while the program is connected hears the Started it missed at once (the application
    // connection's rule for late slots).
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this] { UpdateAll(); })));
    if (const auto callBack = NetworkProtectionAdvancedSettingsConnection::Instance()->CallBack()) {
        const auto contained = [this](const char* function, void (NetworkProtectionAdvancedSettingsPage::*update)()) {
            return Guard([this, function, update](auto&&...) {
                ContainRemoteFailure(function, [this, update] { (this->*update)(); });
            });
        };
        Keep(callBack->ConnectIscEnabled(
            contained(CORVANE_PAGE_FUNCTION("UpdateInternetConnectionSharing"),
                      &NetworkProtectionAdvancedSettingsPage::UpdateInternetConnectionSharing)));
        Keep(callBack->ConnectBlockPortScansEnabled(
            contained(CORVANE_PAGE_FUNCTION("UpdateBlockPortScans"),
                      &NetworkProtectionAdvancedSettingsPage::UpdateBlockPortScans)));
        Keep(callBack->ConnectMonitorProcessChangesEnabled(
            contained(CORVANE_PAGE_FUNCTION("UpdateMonitorProcessChanges"),
                      &NetworkProtectionAdvancedSettingsPage::UpdateMonitorProcessChanges)));
        Keep(callBack->ConnectDefaultActionChanged(
            contained(CORVANE_PAGE_FUNCTION("UpdateDefaultAction"),
                      &NetworkProtectionAdvancedSettingsPage::UpdateDefaultAction)));
    }
}

void NetworkProtectionAdvancedSettings::UpdateAll() {
    // Each setting on its own: one that cannot be read keeps only its own control as it was.
    const struct {
        const char* function;
        void (NetworkProtectionAdvancedSettingsPage::*update)();
    } steps[] = {
        {CORVANE_PAGE_FUNCTION("UpdateInternetConnectionSharing"),
         &NetworkProtectionAdvancedSettingsPage::UpdateInternetConnectionSharing},
        {CORVANE_PAGE_FUNCTION("UpdateBlockPortScans"), &NetworkProtectionAdvancedSettingsPage::UpdateBlockPortScans},
        {CORVANE_PAGE_FUNCTION("UpdateMonitorProcessChanges"),
         &NetworkProtectionAdvancedSettingsPage::UpdateMonitorProcessChanges},
        {CORVANE_PAGE_FUNCTION("UpdateDefaultAction"), &NetworkProtectionAdvancedSettingsPage::UpdateDefaultAction},
    };
    for (const auto& step : steps) ContainRemoteFailure(step.function, [this, &step] { (this->*step.update)(); });
}

// Each stops when the view is gone or the program is not connected: the view keeps what it shows.
// With what the user's standing refuses of each switch, by its setter's row (`Setter`, the words of what turning it
// off and on changes).
#define CORVANE_UPDATE_SWITCH(Update, Getter, State, feature, Setter, off, on)                                     \
    void NetworkProtectionAdvancedSettings::Update() {                                                             \
        if (!GetView()) return;                                                                                    \
        const boost::optional<std::int32_t> state = SwitchState(&NetworkProtectionAdvancedSettingsClient::Getter); \
        const boost::shared_ptr<NetworkProtectionAdvancedSettingsV> view = GetView();                              \
        if (!state || !view) return;                                                                               \
        view->SetSwitchRefusals(                                                                                   \
            feature, SwitchRefusalsOf<CorvaneServiceKernel::IRpcNetworkProtection::Method::Setter>(off, on));      \
        view->State(*state);                                                                                       \
    }

CORVANE_UPDATE_SWITCH(UpdateInternetConnectionSharing, EnabledIsc, InternetConnectionSharingState,
                      L"internet-connection-sharing", EnableIsc, "turn off the protection of connection sharing",
                      "turn on the protection of connection sharing")
CORVANE_UPDATE_SWITCH(UpdateBlockPortScans, EnabledBlockPortScans, BlockPortScansState, L"block-port-scans",
                      EnableBlockPortScans, "stop blocking port scans", "block port scans")
CORVANE_UPDATE_SWITCH(UpdateMonitorProcessChanges, EnabledMonitorProcessChanges, MonitorProcessChangesState,
                      L"monitor-process-changes", EnableMonitorProcessChanges, "stop watching for changed programs",
                      "watch for changed programs")

#undef CORVANE_UPDATE_SWITCH

void NetworkProtectionAdvancedSettings::UpdateDefaultAction() {
    if (!GetView()) return;
    const auto client = NetworkProtectionAdvancedSettingsConnection::Instance()->Client();
    if (!client) return;
    const CorvaneNetworkProtection::Action::Enum action = client->DefaultAction();
    if (const boost::shared_ptr<NetworkProtectionAdvancedSettingsV> view = GetView()) {
        view->SetControlRefusal(L"network-protection-advanced-settings-default-action",
                                RefusalOf<CorvaneServiceKernel::IRpcNetworkProtection::Method::DefaultAction::Of<void(
                                    CorvaneNetworkProtection::Action::Enum)>>("change the firewall's default action"));
        view->DefaultAction(action);
    }
}

void NetworkProtectionAdvancedSettings::ChangeDefaultAction(CorvaneNetworkProtection::Action::Enum action) {
    ContainRemoteFailure(CORVANE_PAGE_FUNCTION("ChangeDefaultAction"), [this] {
        // While the change waits for the PIN the list shows what the service holds; the service's own report
        // brings the choice back once the PIN is confirmed.
        const auto pin = CorvaneCommon::PinCodeServer::Instance()->Client();
        if (pin && pin->Enabled() && !pin->PinCodeConfirmed()) UpdateDefaultAction();
    });
    // Raising the default action is refused to other users too: it is the whole computer's, not a lowering.
    const bool sent = NetworkProtectionAdvancedSettingsSend(
        CORVANE_PAGE_FUNCTION("DefaultAction"),
        [action](NetworkProtectionAdvancedSettingsClient& client) { client.DefaultAction(action); },
        FirewallRefusalText());
    // A refused or failed change: the list must not show an action the service does not hold.
    if (!sent) ContainRemoteFailure(CORVANE_PAGE_FUNCTION("UpdateDefaultAction"), [this] { UpdateDefaultAction(); });
}

}  // namespace Presenter
}  // namespace CorvaneDesktop

#undef CORVANE_PAGE_FUNCTION
