#include "CorvaneDesktop/WebProtection/WebProtectionAdvancedSettingsPresenter.h"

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
typedef WebProtectionAdvancedSettings WebProtectionAdvancedSettingsPage;

const bool WebProtectionAdvancedSettingsPresenterRegistered =
    (WebProtectionAdvancedSettingsPage::Register(L"WebProtectionAdvancedSettings"),
     WebProtectionAdvancedSettingsPage::RegisterHook<View::IWebProtectionCoordinator>(
         L"WebProtectionCoordinator", &WebProtectionAdvancedSettingsPage::OnCoordinator),
     true);

#define CORVANE_PAGE_FUNCTION(name) "CorvaneDesktop::Presenter::WebProtectionAdvancedSettings::" name

// A part's state from its initialised question, then its enabled one only when it is initialised.
std::int32_t PartState(Client& client, bool (Client::*initialized)(), bool (Client::*enabled)()) {
    if (!(client.*initialized)()) return View::FeatureState::NotInitialized;
    return (client.*enabled)() ? View::FeatureState::Enabled : View::FeatureState::Disabled;
}

}  // namespace

void WebProtectionAdvancedSettings::AttachEvents(const boost::shared_ptr<View::IWebProtectionAdvancedSettings>& view) {
    subscriptions_.clear();
    typedef View::IWebProtectionAdvancedSettings V;
    const auto show = [this](void (View::IWebProtectionCoordinator::*operation)()) {
        return Guard([this, operation] { ShowSectionPage(coordinator_, operation); });
    };
    // The -enabled element, drawn while the part is on, switches it off; the -disabled one on. A not-installed
    // element has nothing to do here: this page never shows that state.
    // These switches stay the page's own, not the settings binding's: each shows its part's engine not started
    // (its own Initialized question, beside the setting) as a face of its own, and a part is switched on only while
    // web protection itself is on, silently otherwise (SendWhileEnabled); the binding shows a setting's value alone
    // and sends every change it is asked for.
    const auto setter = [&](boost::signals2::connection (V::*connect)(const V::Slot&), const char* function,
                            void (Client::*set)(bool), bool on) {
        Keep(((*view).*connect)(Guard([function, set, on] {
            const auto call = [set, on](Client& client) { (client.*set)(on); };
            if (on)
                SendWhileEnabled(function, call);
            else
                Send(function, call);
        })));
    };
    Keep(view->ConnectWebProtectionClicked(show(&View::IWebProtectionCoordinator::ShowWebProtection)));
    Keep(view->ConnectMalwareScannerAdvancedSettingsClicked(
        show(&View::IWebProtectionCoordinator::ShowWebProtectionMalwareScannerAdvancedSettings)));
    setter(&V::ConnectAntiPhishingEnabledClicked, CORVANE_PAGE_FUNCTION("AntiPhishing"),
           &Client::PhishingDetectionEnable, false);
    setter(&V::ConnectAntiPhishingDisabledClicked, CORVANE_PAGE_FUNCTION("AntiPhishing"),
           &Client::PhishingDetectionEnable, true);
    setter(&V::ConnectMalwareScannerEnabledClicked, CORVANE_PAGE_FUNCTION("MalwareScanner"),
           &Client::MalwareScannerEnable, false);
    setter(&V::ConnectMalwareScannerDisabledClicked, CORVANE_PAGE_FUNCTION("MalwareScanner"),
           &Client::MalwareScannerEnable, true);
    setter(&V::ConnectMalwareUrlsEnabledClicked, CORVANE_PAGE_FUNCTION("MalwareUrls"),
           &Client::MalwareUrlsDetectionEnable, false);
    setter(&V::ConnectMalwareUrlsDisabledClicked, CORVANE_PAGE_FUNCTION("MalwareUrls"),
           &Client::MalwareUrlsDetectionEnable, true);

    // Every trigger re-reads all three parts; what a callback carries is not used.
    const auto update = Guard([this] { ContainRemoteFailure(CORVANE_PAGE_FUNCTION("Update"), [this] { Update(); }); });
    const auto onBool = [update](bool) { update(); };
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(update));
    if (const auto callBack = Connection::Instance()->CallBack()) {
        Keep(callBack->ConnectInitialized(onBool));
        Keep(callBack->ConnectMalwareScannerInitialized(onBool));
        Keep(callBack->ConnectEnabled(onBool));
        Keep(callBack->ConnectPhishingDetectionEnabled(onBool));
        Keep(callBack->ConnectMalwareScannerEnabled(onBool));
        Keep(callBack->ConnectMalwareUrlsDetectionEnabled(onBool));
    }
    if (const auto reset = CorvaneCommon::ResetServer::Instance()->CallBack())
        Keep(reset->ConnectResetFinished(update));
}

void WebProtectionAdvancedSettings::Update() {
    const boost::shared_ptr<View::IWebProtectionAdvancedSettings> view = GetView();
    if (!view) return;
    const auto client = Connection::Instance()->Client();
    if (!client) return;
    using Method = CorvaneServiceKernel::IRpcWebProtection::Method;
    view->SetSwitchRefusals(L"anti-phishing", SwitchRefusalsOf<Method::PhishingDetectionEnable>(
                                                  "turn off phishing protection", "turn on phishing protection"));
    view->SetSwitchRefusals(L"malware-scanner",
                            SwitchRefusalsOf<Method::MalwareScannerEnable>("turn off the web malware scanner",
                                                                           "turn on the web malware scanner"));
    view->SetSwitchRefusals(
        L"malware-urls", SwitchRefusalsOf<Method::MalwareUrlsDetectionEnable>(
                             "turn off the check of malicious addresses", "turn on the check of malicious addresses"));
    const std::int32_t antiPhishing =
        PartState(*client, &Client::AntiPhishingInitialized, &Client::PhishingDetectionEnabled);
    view->ShowAntiPhishing(antiPhishing);
    // The service answered: an engine not initialised now could not start.
    view->ShowAntiPhishingNotStarted(antiPhishing == View::FeatureState::NotInitialized);
    const std::int32_t scanner = PartState(*client, &Client::MalwareScannerInitialized, &Client::MalwareScannerEnabled);
    view->ShowMalwareScanner(scanner);
    view->EnableMalwareScannerAdvancedSettings(scanner == View::FeatureState::Enabled);
    view->ShowMalwareUrls(PartState(*client, &Client::MalwareUrlsInitialized, &Client::MalwareUrlsDetectionEnabled));
}

}  // namespace Presenter
}  // namespace CorvaneDesktop

#undef CORVANE_PAGE_FUNCTION
