/*
 * Connects the main window with the service and the other pages. AttachEvents subscribes to the
 * window's buttons, the service's connection and callbacks, and changes of language; the handlers
 * then update the window or pass the request to a page. The start of the service triggers the
 * fullest refresh: engines, status, notification count, icon, PIN request and the reason a scan
 * was not started. Views and service clients can be absent at any of these moments, so handlers
 * fetch them anew and check them. Calls to the service can throw and are wrapped by the callers of
 * the methods that make them.
 */
#include "CorvaneDesktop/Shell/ApplicationPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/CommandLine.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/MakerSiteUrl.h"
#include "CorvaneDesktop/Shell/AddressOpening.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/UtmParameters.h"
#include "CorvaneServiceKernel/ProtectionStatus.h"
#include "Localization/ISignals.h"
#include "Logger/Log.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "PlatformHelpers/SystemHelper/Computer.h"
#include "StringHelper/StringHelper.h"

#include <exception>
#include <sstream>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

// Registers the presenter during static initialisation; the comma expression just gives the
// constant a value.
const bool ApplicationPresenterRegistered = (Application::Register(), true);

// A static inside a function is created on first use, so it does not depend on the order in which
// source files are initialised. Without a value the process's own command line is used.
boost::optional<std::vector<std::string>>& Arguments() {
    static boost::optional<std::vector<std::string>> arguments;
    return arguments;
}

// The feature is installed and its engine not running; a connection without a client counts as fine.
template <class Server, class Initialized>
bool NotInitialized(Initialized initialized) {
    // Installed is asked first, and the engine's own state is asked just for an installed feature.
    // A feature that is not installed therefore counts as fine, like a missing client.
    const boost::shared_ptr<typename Server::Stub> client = Server::Instance()->Client();
    return client && bool(client->Installed()) && !initialized(*client);
}

}  // namespace

void Application::Register() {
    Presenter::Register(L"Application");
    RegisterHook<View::IFeatures>(L"Features", &Application::OnFeatures);
    RegisterHook<View::INotificationCenterSection>(L"NotificationCenterCoordinator",
                                                   &Application::OnNotificationCenterCoordinator);
    RegisterHook<MarkupFrame::IClientFactoryObject>(L"WebProtection", &Application::OnKeepAlive);
    RegisterHook<MarkupFrame::IClientFactoryObject>(L"WebProtectionCoordinator", &Application::OnKeepAlive);
    RegisterHook<View::IPinPrompt>(L"PinValidation", &Application::OnPinValidation);
    RegisterHook<View::ISupportCenterSection>(L"SupportCenterCoordinator", &Application::OnSupportCenterCoordinator);
    RegisterHook<View::IRealTimeProtectionSection>(L"RealTimeProtectionCoordinator",
                                                   &Application::OnRealTimeProtectionCoordinator);
}

// Passing an empty optional goes back to the process's real arguments.
void Application::SetArgumentsForTesting(const boost::optional<std::vector<std::string>>& arguments) {
    Arguments() = arguments;
}

const boost::optional<std::vector<std::string>>& Application::ArgumentsForTesting() { return Arguments(); }

namespace {

std::function<void(const std::string&)>& ScanNotStartedTeller() {
    static std::function<void(const std::string&)> teller;
    return teller;
}

// An empty reason, or no teller set, drops the message without a trace.
void TellScanNotStarted(const std::string& reason) {
    if (!reason.empty() && ScanNotStartedTeller()) ScanNotStartedTeller()(reason);
}

}  // namespace

// One teller serves the whole process and a new one replaces the last. Whatever it captures must
// stay valid until it is replaced; an empty function switches the telling off.
void Application::SetScanNotStartedTeller(std::function<void(const std::string& reason)> teller) {
    ScanNotStartedTeller() = std::move(teller);
}

// Subscribing comes before the check: if the check finds no client and shows the notice, the
// handler that hides it on connection is already in place.
void Application::AttachEvents(const boost::shared_ptr<View::IApplication>& view) {
    view->SetIcon();
    Subscribe(view);
    CheckConnection();
}

void Application::Subscribe(const boost::shared_ptr<View::IApplication>& view) {
    // Attaching again starts with an empty list, so it does not keep entries of an earlier view
    // beside the new ones.
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    const char* const clicked = "CorvaneDesktop::Presenter::Application::AttachEvents";
    // A click whose call fails tells it and leaves the window usable.
    const auto contained = [this, clicked](void (Application::*handler)()) {
        // The handlers run long after Subscribe has returned, so the outer lambda copies the name
        // and the member pointer. The name points to a string literal, which outlives them.
        return Guard([this, clicked, handler] { ContainUserAction(clicked, [&] { (this->*handler)(); }); });
    };

    // The close button and the window's own close request share one handler, so a pending PIN
    // request of the service is cancelled either way.
    keep(view->OnCloseClicked(contained(&Application::CloseWindow)));
    keep(view->OnWindowCloseRequested(contained(&Application::CloseWindow)));
    keep(view->OnMinimizeClicked(contained(&Application::MinimizeWindow)));
    keep(view->OnTallomirClicked(contained(&Application::OpenMakerSite)));
    keep(view->OnInfoClicked(Guard([this] {
        // The handlers ask GetView each time instead of capturing view: a slot that held the
        // shared pointer would let the view's own signal keep it alive.
        if (const boost::shared_ptr<View::IApplication> live = GetView()) live->ShowAbout();
    })));
    keep(view->OnFaqClicked(contained(&Application::ShowSupportCenter)));
    keep(view->OnNotificationCenterClicked(contained(&Application::ShowNotificationCenter)));

    const auto application = CorvaneCommon::ApplicationServer::Instance();
    keep(application->OnConnected(Guard([this] {
        if (const boost::shared_ptr<View::IApplication> live = GetView()) live->HideServiceUnavailable();
    })));
    // The counterpart of the handler above: the notice follows the connection, shown when it is
    // lost and hidden when it is back. The rest of the window is refreshed when the service
    // reports its start.
    keep(application->OnDisconnected(Guard([this] {
        if (const boost::shared_ptr<View::IApplication> live = GetView()) live->ShowServiceUnavailable();
    })));
    keep(application->CallBack()->ConnectRestore(
        Guard([this](const std::wstring& target) { OnRestoreRequest(target); })));
    keep(CorvaneCommon::NotificationCenterServer::Instance()->CallBack()->ConnectChanged(Guard([this] {
        const char* const function = "CorvaneDesktop::Presenter::Application::UpdateProtectionStatus";
        // The two updates are contained separately, so a failure to read the status does not keep
        // the count from being updated.
        ContainRemoteFailure(function, [this] { UpdateProtectionStatus(); });
        ContainRemoteFailure("CorvaneDesktop::Presenter::Application::UpdateNotificationsCount",
                             [this] { UpdateNotificationsCount(); });
    })));
    // Without a localisation director just this subscription is left out; the ones after it are
    // still made.
    if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
        keep(director->Signals()->ConnectLocaleChanged(
            Guard([this](const boost::intrusive_ptr<Localization::ILocale>&) { OnLocaleChanged(); })));
    keep(application->OnStarted(Guard([this] { OnServiceStarted(); })));
    keep(application->CallBack()->ConnectShowPageRequest(
        Guard([this](CorvaneServiceKernel::Page::Enum page) { OnShowPageRequest(page); })));
    keep(application->CallBack()->ConnectShowLightboxRequest(Guard(
        [this](CorvaneServiceKernel::Lightbox::Enum lightBox, bool flag) { OnShowLightboxRequest(lightBox, flag); })));
}

void Application::CheckConnection() {
    // This method shows the notice but does not take it away; hiding it is left to the connected
    // handler in Subscribe.
    if (CorvaneCommon::ApplicationServer::Instance()->Client()) return;
    if (const boost::shared_ptr<View::IApplication> view = GetView()) view->ShowServiceUnavailable();
}

void Application::UpdateProtectionStatus() {
    const boost::shared_ptr<View::IApplication> view = GetView();
    const auto client = CorvaneCommon::NotificationCenterServer::Instance()->Client();
    // Checked before the remote call, so the service is not asked when there is no window to show
    // the answer.
    if (!view || !client) return;
    const CorvaneServiceKernel::ProtectionStatus::Enum status = client->ProtectionStatus();
    view->SetProtectionStatus(CorvaneServiceKernel::ProtectionStatus::ToString(status));
}

void Application::UpdateNotificationsCount() {
    const boost::shared_ptr<View::IApplication> view = GetView();
    const auto client = CorvaneCommon::NotificationCenterServer::Instance()->Client();
    if (!view || !client) return;
    const std::uint64_t count = client->ActualNotificationsCount();
    // A count of 0 hides the notifications mark, yet the number is still written below, so no old
    // figure stays behind.
    view->ShowNotifications(count != 0);
    std::wostringstream text;
    // A new stream uses the global C++ locale, which may group digits: 1234 can come out with a
    // separator.
    text << count;
    view->SetNotificationsCount(text.str());
}

void Application::CheckEngines() {
    const auto scanner = CorvaneCommon::ScannerServer::Instance()->Client();
    // The scanner has no installed check, unlike the engines below, and is kept apart because it
    // alone decides about the notice at the end. A missing client counts as fine here too.
    const bool scannerMissing = scanner && !bool(scanner->Initialized());
    // The chain stops at the first engine that is not running, which is enough: one update is
    // started however many are affected.
    if (!scannerMissing &&
        !NotInitialized<CorvaneCommon::AvcEngineServer>([](auto& client) { return bool(client.Initialized()); }) &&
        !NotInitialized<CorvaneCommon::EmailProtectionServer>(
            [](auto& client) { return bool(client.Initialized()); }) &&
        !NotInitialized<CorvaneCommon::WebProtectionServer>(
            [](auto& client) { return bool(client.AntiPhishingInitialized()); }))
        return;
    if (const auto updater = CorvaneCommon::DefinitionsUpdaterServer::Instance()->Client()) updater->Start();
    // If the scanner runs but web protection is installed and not initialised, the update starts
    // and the window shows no notice.
    if (!scannerMissing) return;
    if (const boost::shared_ptr<View::IApplication> view = GetView()) view->ShowNoDefinitions();
}

void Application::ShowPinCodePage() {
    const char* const function = "CorvaneDesktop::Presenter::Application::ShowPinCodePage";
    // The command line is read on each call, so a start without the PIN switch returns here and
    // leaves pinCodePageShown_ false.
    const CommandLine commandLine(ArgumentsForTesting() ? *ArgumentsForTesting() : CommandLine::ProcessArguments());
    if (!commandLine.PinCodeRequest()) return;
    // OnServiceStarted runs again whenever the service reports a start. This keeps the same
    // command line from bringing the PIN page up a second time.
    if (pinCodePageShown_) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"PinCode is already showed");
        return;
    }
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo,
                         L"Show pin code request. ValidationScenario = "
                             << static_cast<int>(View::IPinPrompt::ValidationScenario::Service));
    const boost::shared_ptr<View::IApplication> view = GetView();
    const boost::shared_ptr<View::IPinPrompt> pin = pinValidation_.lock();
    if (view && pin) {
        const View::IPinPrompt::ValidationScenario::Enum scenario = pin->GetValidationScenario();
        // Another scenario means the page is already in use for a different validation, which must
        // not be overwritten; it is logged and left alone.
        if (scenario == View::IPinPrompt::ValidationScenario::None) {
            // Both scenarios are set before the page is shown. CloseWindow later recognises the
            // service's request by this value and cancels it.
            pin->SetValidationScenario(View::IPinPrompt::ValidationScenario::Service);
            pin->SetInputScenario(View::IPinPrompt::InputScenario::EnterPin);
            // Asked for by the tray: the PIN alone, not the whole main window.
            view->ShowPinRequestAlone();
        } else {
            CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                                 L"Pin validation scenario has been already set to " << static_cast<int>(scenario));
        }
    }
    // Set on every path that gets here, also when the window or the PIN page was missing.
    pinCodePageShown_ = true;
}

void Application::CancelPinCodeEnter() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::Application::CancelPinCodeEnter", Logger::LevelInfo,
                         L"Cancel pin code enter");
    // Without a connection there is no request to withdraw, so nothing is done.
    if (const auto client = CorvaneCommon::PinCodeServer::Instance()->Client()) client->Cancel();
}

void Application::CloseWindow() {
    // Just the scenario set by ShowPinCodePage is cancelled with the service; other validations
    // end without a call to it.
    const boost::shared_ptr<View::IPinPrompt> pin = pinValidation_.lock();
    // A cancel the service cannot take must not keep the user from closing the window.
    if (pin && pin->GetValidationScenario() == View::IPinPrompt::ValidationScenario::Service)
        ContainRemoteFailure("CorvaneDesktop::Presenter::Application::CloseWindow", [this] { CancelPinCodeEnter(); });
    if (const boost::shared_ptr<View::IApplication> view = GetView()) view->Close();
}

void Application::MinimizeWindow() {
    if (const boost::shared_ptr<View::IApplication> view = GetView()) view->Minimize();
}

void Application::OpenMakerSite() {
    OpenAddress("CorvaneDesktop::Presenter::Application::OpenMakerSite",
                MakerSiteUrl::Create(UtmParameters::Partner()));
}

void Application::ShowSupportCenter() {
    // The two views are held weakly and locked one by one, so each does its part even if the other
    // is gone: features_ switches to the section, the coordinator picks the page in it.
    if (const boost::shared_ptr<View::IFeatures> features = features_.lock()) features->ShowSupportCenter();
    if (const boost::shared_ptr<View::ISupportCenterSection> coordinator = supportCenter_.lock())
        coordinator->ShowSupportCenter();
}

void Application::ShowNotificationCenter() {
    if (const boost::shared_ptr<View::IFeatures> features = features_.lock()) features->ShowNotificationCenter();
    if (const boost::shared_ptr<View::INotificationCenterSection> coordinator = notificationCenter_.lock())
        coordinator->ShowNotificationCenter();
}

void Application::OnServiceStarted() {
    // Each step on its own: an engine the service cannot answer for keeps neither the status, the count nor the
    // PIN request from the window.
    const char* const function = "CorvaneDesktop::Presenter::Application::OnServiceStarted";
    ContainRemoteFailure(function, [this] { CheckEngines(); });
    ContainRemoteFailure(function, [this] { UpdateProtectionStatus(); });
    ContainRemoteFailure(function, [this] { UpdateNotificationsCount(); });
    if (const boost::shared_ptr<View::IApplication> view = GetView()) view->SetIcon();
    ShowPinCodePage();
    // The reason this program was started with is told once. Parsed only when the switch is there: the whole
    // command line's parse logs every word it does not know.
    if (scanNotStartedTold_) return;
    // Set before the arguments are looked at, so the flag holds even if parsing throws, and a
    // later start of the service does not repeat the message.
    scanNotStartedTold_ = true;
    const std::vector<std::string> arguments =
        ArgumentsForTesting() ? *ArgumentsForTesting() : CommandLine::ProcessArguments();
    // rfind with position 0 matches at the start of the argument alone, so the switch is found
    // with or without text attached to it, and not in the middle of another word. The first match
    // ends the search, and the whole list is then parsed for the reason.
    for (const std::string& argument : arguments)
        if (argument.rfind("--scan-not-started", 0) == 0)
            return TellScanNotStarted(CommandLine(arguments).ScanNotStarted());
}

void Application::OnRestoreRequest(const std::wstring& target) {
    // The running desktop is asked to come forward; a reason a scan was not started with it is the scan pages'.
    std::string scanNotStarted;
    // The expected name is the user's name with ExecutableName directly after it. Text that does
    // not parse against it is ignored: nothing is told and the window stays as it is.
    if (!CommandLine::ParseRestoreText(target, SystemHelper::Computer::UserName() + ExecutableName, scanNotStarted))
        return;
    // Unlike the reason on the command line, this one is told at each request. An ordinary restore
    // request has an empty reason, which TellScanNotStarted drops.
    TellScanNotStarted(scanNotStarted);
    if (const boost::shared_ptr<View::IApplication> view = GetView()) {
        view->Restore();
        view->BringToFront();
    }
}

void Application::OnShowPageRequest(CorvaneServiceKernel::Page::Enum page) {
    const boost::shared_ptr<View::IFeatures> features = features_.lock();
    // Page numbers other than 0, 1 and 2 are ignored.
    switch (static_cast<int>(page)) {
        case 0:
            if (features) features->ShowHome();
            break;
        case 1:
            if (features) features->ShowScan();
            break;
        case 2:
            if (const boost::shared_ptr<View::IRealTimeProtectionSection> coordinator = realTimeProtection_.lock()) {
                // History needs both views: the coordinator picks the history page first, then
                // features_ brings its section forward. With either one missing nothing changes.
                if (!features) break;
                coordinator->ShowRealTimeProtectionHistory();
                features->ShowRealTimeProtection();
            }
            break;
        default:
            break;
    }
}

// Both known values close something: 0 hides the reset message, 1 the PIN management. Other values
// do nothing, and the flag is not used.
void Application::OnShowLightboxRequest(CorvaneServiceKernel::Lightbox::Enum lightBox, bool) {
    const boost::shared_ptr<View::IApplication> view = GetView();
    if (!view) return;
    if (static_cast<int>(lightBox) == 0) view->HideResetComplete();
    if (static_cast<int>(lightBox) == 1) view->HidePinManagement();
}

void Application::OnLocaleChanged() {
    // The window refreshes its own texts; the status and the count are not read from the service
    // again.
    if (const boost::shared_ptr<View::IApplication> view = GetView()) view->RefreshLocale();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
