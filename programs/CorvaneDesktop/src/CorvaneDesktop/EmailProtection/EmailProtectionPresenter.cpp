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
    Keep(view->ConnectNotInstalledClicked(Guard([this] { RequestFeatureInstallation(); })));
    // The switch stays the page's own, not the settings binding's: it is the feature's switch of four faces (not
    // installed, not started, on, off: whether the module is there and started, QueryFeatureState, beside the
    // setting), where the binding shows a setting's value alone.
    Keep(view->ConnectEnabledClicked(Guard([this] { Enable(false); })));
    Keep(view->ConnectDisabledClicked(Guard([this] { Enable(true); })));
    Keep(view->ConnectManageWhiteListClicked(Guard([this] { ShowSafeList(); })));
    // A level chosen is sent through the guarded change.
    settings_.Attach(view, subscriptions_);

    const auto update = Guard([this] { ContainRemoteFailure(UpdateName, [this] { Update(); }); });
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(update));
    if (const auto callBack = CorvaneCommon::EmailProtectionServer::Instance()->CallBack()) {
        // Each report runs the whole update: a level report re-derives the switch and its controls too, after the
        // binding has shown the level it carries.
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
    settings_.Refresh();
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
