#include "CorvaneDesktop/EmailProtection/EmailProtectionPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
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
    Keep(view->ConnectManageWhiteListClicked(Guard([this] { ShowSafeList(); })));
    // The switch and the level are sent through the guarded change. The switch is the feature's of four faces:
    // whether the module is installed and started is asked before its setting, as every feature's switch asks it.
    decltype(settings_)::Page page;
    page.installed = [](decltype(settings_)::Stub& client) { return client.Installed(); };
    page.started = [](decltype(settings_)::Stub& client) { return client.Initialized(); };
    settings_.Attach(view, subscriptions_, {}, std::move(page));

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
}

void EmailProtection::Update() {
    // The switch, the controls it enables (the level list and the safe list's button) and the level, shown in every
    // state, also when the module is not there to use it. An installed protection not initialised once the service
    // has answered could not start, and the page says so and why rather than "Starting..." for good.
    settings_.Refresh();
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
