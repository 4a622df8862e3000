#include "CorvaneDesktop/EmailProtection/EmailProtectionPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool EmailProtectionPresenterRegistered = (EmailProtection::Register(), true);

const char* const UpdateName = "CorvaneDesktop::Presenter::EmailProtection::Update";
const char* const ChangeProtectionLevelName = "CorvaneDesktop::Presenter::EmailProtection::ChangeProtectionLevel";

}  // namespace

void EmailProtection::Register() {
    Presenter::Register(L"EmailProtection");
    RegisterHook<View::IApplication>(L"Application", &EmailProtection::OnApplication);
    RegisterHook<View::IEmailProtectionCoordinator>(L"EmailProtectionCoordinator", &EmailProtection::OnCoordinator);
    RegisterHook<View::ICompatibilityIssues>(L"CompatibilityIssues", &EmailProtection::OnCompatibilityIssues);
    RegisterHook<View::IEmailProtectionSafeList>(L"EmailProtectionSafeList", &EmailProtection::OnSafeList);
}

void EmailProtection::AttachEvents(const boost::shared_ptr<View::IEmailProtection>& view) {
    subscriptions_.clear();
    Keep(view->ConnectProtectionLevelChanged(Guard([this](std::int32_t level) {
        ContainUserAction(ChangeProtectionLevelName, [&] { ChangeProtectionLevel(level); });
    })));
    Keep(view->ConnectNotInstalledClicked(Guard([this] { RequestFeatureInstallation(); })));
    Keep(view->ConnectEnabledClicked(Guard([this] { Enable(false); })));
    Keep(view->ConnectDisabledClicked(Guard([this] { Enable(true); })));
    Keep(view->ConnectManageWhiteListClicked(Guard([this] { ShowSafeList(); })));

    const auto update = Guard([this] { ContainRemoteFailure(UpdateName, [this] { Update(); }); });
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(update));
    if (const auto callBack = CorvaneCommon::EmailProtectionServer::Instance()->CallBack()) {
        // Each report runs the whole update: a level report re-derives the switch and its controls too.
        Keep(callBack->ConnectInitialized([update](bool) { update(); }));
        Keep(callBack->ConnectEnabled([update](bool) { update(); }));
        Keep(callBack->ConnectAggresivityLevelChanged([update](CorvaneAntiSpam::ProtectionLevel::Enum) { update(); }));
    }
    // A change the service let through and could not store (a full disk) is told by the PIN prompt's presenter;
    // the list goes back to the level in force.
    if (const auto callBack = CorvaneCommon::PinCodeServer::Instance()->CallBack())
        Keep(callBack->ConnectProtectedChangeFailed([update](const std::wstring&, const std::wstring&) { update(); }));
    // Until the first update finds the service.
    view->ShowEmailProtectionState(View::FeatureState::NotInitialized);
}

void EmailProtection::Update() {
    if (!GetView()) return;
    const auto state = QueryFeatureState<CorvaneCommon::EmailProtectionServer>();
    const boost::shared_ptr<View::IEmailProtection> view = GetView();
    if (!state || !view) return;
    const bool on = *state == View::FeatureState::Enabled;
    view->SetSwitchRefusals(L"", SwitchRefusalsOf<CorvaneServiceKernel::IRpcEmailProtection::Method::Enable>(
                                     "turn off e-mail protection", "turn on e-mail protection"));
    view->ShowEmailProtectionState(*state);
    // The service has answered: a protection that is installed and not initialised now could not start, and the
    // page says so and why rather than "Starting..." for good.
    view->ShowNotStarted(*state == View::FeatureState::NotInitialized);
    view->EnableProtectionLevel(on);
    view->EnableManageWhiteList(on);
    // The level is shown in every state, also when the module is not there to use it.
    UpdateProtectionLevel();
}

void EmailProtection::UpdateProtectionLevel() {
    const auto client = CorvaneCommon::EmailProtectionServer::Instance()->Client();
    if (!client) return;
    const CorvaneAntiSpam::ProtectionLevel::Enum level = client->AggresivityLevel();
    const boost::shared_ptr<View::IEmailProtection> view = GetView();
    if (!view) return;
    // Raising the level is everyone's; lowering it an administrator's, by its row (AdministratorIf(LowersLevel)).
    view->RefuseLowerLevels(RefusalOf<CorvaneServiceKernel::IRpcEmailProtection::Method::AggresivityLevel::Of<void(
                                CorvaneAntiSpam::ProtectionLevel::Enum)>>("lower the anti-spam level"));
    view->SetProtectionLevel(level);
}

void EmailProtection::ChangeProtectionLevel(std::int32_t level) {
    const auto client = CorvaneCommon::EmailProtectionServer::Instance()->Client();
    if (!client) return;
    bool waitsForPin = false;
    if (const auto pin = CorvaneCommon::PinCodeServer::Instance()->Client())
        waitsForPin = pin->Enabled() && !pin->PinCodeConfirmed();
    // The list shows the level in force until the service reports the change, which waits for the PIN.
    if (waitsForPin && GetView()) UpdateProtectionLevel();
    // A lower level is an administrator's: a refusal is told, and the list goes back to the level in force, as it
    // does after any change that was not made.
    const auto chosen = static_cast<CorvaneAntiSpam::ProtectionLevel::Enum>(level);
    if (!ContainProtectedChange(ChangeProtectionLevelName, [&client, chosen] { client->AggresivityLevel(chosen); }) &&
        GetView())
        UpdateProtectionLevel();
}

void EmailProtection::Enable(bool enable) {
    // Switching off lowers protection, which the service leaves to administrators.
    ContainProtectedChange("CorvaneDesktop::Presenter::EmailProtection::Enable", [enable] {
        if (const auto client = CorvaneCommon::EmailProtectionServer::Instance()->Client()) client->Enable(enable);
    });
}

void EmailProtection::ShowSafeList() {
    if (const boost::shared_ptr<View::IEmailProtectionCoordinator> coordinator = coordinator_.lock())
        coordinator->ShowEmailProtectionSafeList();
}

void EmailProtection::RequestFeatureInstallation() {
    ContainUserAction("CorvaneDesktop::Presenter::EmailProtection::RequestFeatureInstallation",
                      [this] { CorvaneDesktop::Presenter::RequestFeatureInstallation(application_, compatibility_); });
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
