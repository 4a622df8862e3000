#include "CorvaneDesktop/WebProtection/WebProtectionPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/WebProtection/WebProtectionRemote.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

using namespace WebProtectionRemote;

const bool WebProtectionPresenterRegistered =
    (WebProtection::Register(L"WebProtection"),
     WebProtection::RegisterHook<View::IWebProtectionCoordinator>(L"WebProtectionCoordinator",
                                                                  &WebProtection::OnCoordinator),
     WebProtection::RegisterHook<View::IApplication>(L"Application", &WebProtection::OnApplication),
     WebProtection::RegisterHook<View::ICompatibilityIssues>(L"CompatibilityIssues",
                                                             &WebProtection::OnCompatibilityIssues),
     true);

#define CORVANE_PAGE_FUNCTION(name) "CorvaneDesktop::Presenter::WebProtection::" name

}  // namespace

void WebProtection::AttachEvents(const boost::shared_ptr<View::IWebProtection>& view) {
    subscriptions_.clear();
    Keep(view->ConnectWebProtectionNotInstalledClicked(Guard([this] { RequestFeatureInstallation(); })));
    // Web protection's switch is bound to its setting, the feature's switch of four faces: whether the module is
    // installed and started is asked before the setting, as every feature's switch asks it. Parental control's
    // stays the page's own: it is switched on only while web protection is on, silently otherwise.
    decltype(settings_)::Page page;
    page.installed = [](decltype(settings_)::Stub& client) { return client.Installed(); };
    page.started = [](decltype(settings_)::Stub& client) { return client.Initialized(); };
    settings_.Attach(view, subscriptions_, {}, std::move(page));
    Keep(view->ConnectParentalControlNotInstalledClicked(Guard([this] { RequestFeatureInstallation(); })));
    Keep(view->ConnectParentalControlEnabledClicked(Guard([this] { EnableParentalControl(false); })));
    Keep(view->ConnectParentalControlDisabledClicked(Guard([this] { EnableParentalControl(true); })));
    Keep(view->ConnectParentalControlAdvancedSettingsClicked(Guard([this] { ShowParentalControlAdvancedSettings(); })));
    Keep(view->ConnectAdvancedSettingsClicked(Guard([this] { ShowAdvancedSettings(); })));

    // Every trigger re-derives both switches; what a callback carries is not used.
    const auto update = Guard([this] { ContainRemoteFailure(CORVANE_PAGE_FUNCTION("Update"), [this] { Update(); }); });
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(update));
    if (const auto callBack = Connection::Instance()->CallBack()) {
        Keep(callBack->ConnectInitialized([update](bool) { update(); }));
        Keep(callBack->ConnectEnabled([update](bool) { update(); }));
        Keep(callBack->ConnectAdultContentDetectionEnabled([update](bool) { update(); }));
    }
    if (const auto reset = CorvaneCommon::ResetServer::Instance()->CallBack())
        Keep(reset->ConnectResetFinished(update));
}

void WebProtection::Update() {
    const boost::shared_ptr<View::IWebProtection> view = GetView();
    const auto client = Connection::Instance()->Client();
    if (!view || !client) return;

    using Method = CorvaneServiceKernel::IRpcWebProtection::Method;
    view->SetSwitchRefusals(L"parental-control", SwitchRefusalsOf<Method::AdultContentDetectionEnable>(
                                                     "turn off parental control", "turn on parental control"));
    settings_.Refresh();

    // Parental control is the module's adult-content detection: its own state, whatever web protection's, through
    // its own getters. Its question asks Installed again, so that each switch reads one whole answer.
    CorvaneCommon::FeatureQuestion<Client> parentalControl;
    parentalControl.initialized = &Client::ParentalControlInitialized;
    parentalControl.enabled = &Client::AdultContentDetectionEnabled;
    const std::int32_t state = SwitchStateOf(CorvaneCommon::AskFeature(*client, parentalControl).condition);
    view->ShowParentalControl(state);
    view->EnableParentalControlAdvancedSettings(state == View::FeatureState::Enabled);
}

void WebProtection::RequestFeatureInstallation() {
    ContainUserAction(CORVANE_PAGE_FUNCTION("RequestFeatureInstallation"),
                      [this] { CorvaneDesktop::Presenter::RequestFeatureInstallation(application_, compatibility_); });
}

void WebProtection::EnableParentalControl(bool enable) {
    const auto send = [enable](Client& client) { client.AdultContentDetectionEnable(enable); };
    if (enable)
        SendWhileEnabled(CORVANE_PAGE_FUNCTION("EnableParentalControl"), send);
    else
        Send(CORVANE_PAGE_FUNCTION("EnableParentalControl"), send);
}

void WebProtection::ShowAdvancedSettings() {
    ShowSectionPage(coordinator_, &View::IWebProtectionCoordinator::ShowWebProtectionAdvancedSettings);
}

void WebProtection::ShowParentalControlAdvancedSettings() {
    ShowSectionPage(coordinator_, &View::IWebProtectionCoordinator::ShowParentalControlAdvancedSettings);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop

#undef CORVANE_PAGE_FUNCTION
