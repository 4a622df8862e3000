#include "CorvaneDesktop/WebProtection/WebProtectionPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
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
    // Both switches are bound to their settings, each the feature's switch of four faces: whether the module is
    // installed is asked before either (parental control's question asks it again, so that each switch reads one
    // whole answer), whether it has started is web protection's Initialized, parental control's own
    // ParentalControlInitialized. Each one's report re-reads both, and parental control is switched on only while
    // web protection is on, silently otherwise.
    using Binding = decltype(settings_);
    Binding::Page page;
    page.installed = [](Binding::Stub& client) { return client.Installed(); };
    page.started = [](Binding::Stub& client) { return client.Initialized(); };
    page.startedOf = {{CorvaneWebProtection::Setting::AdultContentDetectionEnabled::name,
                       [](Binding::Stub& client) { return client.ParentalControlInitialized(); }}};
    page.readAllOnCallback = true;
    page.sends = IsSentNow;
    settings_.Attach(view, subscriptions_, {}, std::move(page));
    Keep(view->ConnectParentalControlNotInstalledClicked(Guard([this] { RequestFeatureInstallation(); })));
    Keep(view->ConnectParentalControlAdvancedSettingsClicked(Guard([this] { ShowParentalControlAdvancedSettings(); })));
    Keep(view->ConnectAdvancedSettingsClicked(Guard([this] { ShowAdvancedSettings(); })));

    // Web protection's Initialized, not a control of this page, re-reads both switches too.
    const auto update = Guard([this] { ContainRemoteFailure(CORVANE_PAGE_FUNCTION("Update"), [this] { Update(); }); });
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(update));
    if (const auto callBack = Connection::Instance()->CallBack())
        Keep(callBack->ConnectInitialized([update](bool) { update(); }));
    if (const auto reset = CorvaneCommon::ResetServer::Instance()->CallBack())
        Keep(reset->ConnectResetFinished(update));
}

void WebProtection::Update() { settings_.Refresh(); }

void WebProtection::RequestFeatureInstallation() {
    ContainUserAction(CORVANE_PAGE_FUNCTION("RequestFeatureInstallation"),
                      [this] { CorvaneDesktop::Presenter::RequestFeatureInstallation(application_, compatibility_); });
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
