#include "CorvaneDesktop/WebProtection/WebProtectionAdvancedSettingsPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/WebProtection/WebProtectionRemote.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

using namespace WebProtectionRemote;
typedef WebProtectionAdvancedSettings WebProtectionAdvancedSettingsPage;

const bool WebProtectionAdvancedSettingsPresenterRegistered =
    (WebProtectionAdvancedSettingsPage::Register(L"WebProtectionAdvancedSettings"),
     WebProtectionAdvancedSettingsPage::RegisterHook<View::IWebProtectionCoordinator>(
         L"WebProtectionCoordinator", &WebProtectionAdvancedSettingsPage::OnCoordinator),
     true);

#define CORVANE_PAGE_FUNCTION(name) "CorvaneDesktop::Presenter::WebProtectionAdvancedSettings::" name

}  // namespace

void WebProtectionAdvancedSettings::AttachEvents(const boost::shared_ptr<View::IWebProtectionAdvancedSettings>& view) {
    subscriptions_.clear();
    const auto show = [this](void (View::IWebProtectionCoordinator::*operation)()) {
        return Guard([this, operation] { ShowSectionPage(coordinator_, operation); });
    };
    Keep(view->ConnectWebProtectionClicked(show(&View::IWebProtectionCoordinator::ShowWebProtection)));
    Keep(view->ConnectMalwareScannerAdvancedSettingsClicked(
        show(&View::IWebProtectionCoordinator::ShowWebProtectionMalwareScannerAdvancedSettings)));

    // Each part has an engine of its own, asked whether it has started before its setting is; a part's report
    // re-reads all three rather than show what it carries (its engine may have stopped meanwhile), and a part is
    // switched on only while web protection is on.
    using Binding = decltype(settings_);
    namespace Setting = CorvaneWebProtection::Setting;
    Binding::Page page;
    page.startedOf = {{Setting::PhishingDetectionEnabled::name,
                       [](Binding::Stub& client) { return client.AntiPhishingInitialized(); }},
                      {Setting::MalwareScannerEnabled::name,
                       [](Binding::Stub& client) { return client.MalwareScannerInitialized(); }},
                      {Setting::MalwareUrlsDetectionEnabled::name,
                       [](Binding::Stub& client) { return client.MalwareUrlsInitialized(); }}};
    page.readAllOnCallback = true;
    page.sends = IsSentNow;
    settings_.Attach(view, subscriptions_, {}, std::move(page));

    // Web protection's own reports, not a control of this page, re-read the parts too.
    const auto update = Guard([this] { ContainRemoteFailure(CORVANE_PAGE_FUNCTION("Update"), [this] { Update(); }); });
    const auto onBool = [update](bool) { update(); };
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(update));
    if (const auto callBack = Connection::Instance()->CallBack()) {
        Keep(callBack->ConnectInitialized(onBool));
        Keep(callBack->ConnectMalwareScannerInitialized(onBool));
        Keep(callBack->ConnectEnabled(onBool));
    }
    if (const auto reset = CorvaneCommon::ResetServer::Instance()->CallBack())
        Keep(reset->ConnectResetFinished(update));
}

void WebProtectionAdvancedSettings::Update() { settings_.Refresh(); }

}  // namespace Presenter
}  // namespace CorvaneDesktop

#undef CORVANE_PAGE_FUNCTION
