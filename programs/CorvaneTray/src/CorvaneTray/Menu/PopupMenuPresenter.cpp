/*
 * Keeps the menu's items in step with the service and turns clicks into calls. AttachEvents
 * connects the service's callbacks, the view's clicks, the language change and the start and loss
 * of the service connection to handlers, then reads the whole state once. The refreshes ask the
 * current client and write the answer to the view. The click handlers only send a request and
 * leave the items alone, which change when a callback later runs a refresh. Client and view are
 * fetched anew at each use, since either can be absent by then.
 */
#include "CorvaneTray/Menu/PopupMenuPresenter.h"

#include "CorvaneClient/CorvaneCommon/CallerStanding.h"
#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/FeatureCondition.h"
#include "CorvaneClient/CorvaneCommon/RemoteCall.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/CorvaneCommon/Translation.h"
#include "CorvaneTray/IProgram.h"
#include "CorvaneTray/Notifier.h"
#include "Logger/Log.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>

#include <unistd.h>

namespace CorvaneTray {
namespace Presenter {

namespace {

// Names handed to the containing helpers and the log: this one for reading state, the next for
// clicks and for the page opened when a scan starts.
const char* const Refreshed = "CorvaneTray::Presenter::PopupMenu::Refresh";
const char* const Clicked = "CorvaneTray::Presenter::PopupMenu::AttachSignals";

// The switch's item: disabled unless the module has started, checked as its setting all the same, and disabled with
// who may when the way it offers (off while on, on while off) is one this user's standing refuses, by the row of
// `Method` (its Enable). The menu offers no installation, so Installed is not asked: a module the service lacks never
// starts. No client: off and disabled.
template <class Server, class Method, class Disable, class Set>
void RefreshSwitch(const boost::shared_ptr<View::IPopupMenu>& view, std::size_t position, Disable disable, Set set) {
    if (!view) return;
    CorvaneCommon::ContainRemoteFailure(Refreshed, [&] {
        CorvaneCommon::FeatureAnswer answer;
        if (const auto client = Server::Instance()->Client()) {
            CorvaneCommon::FeatureQuestion<typename Server::Stub> menuSwitch;
            menuSwitch.askInstalled = false;
            menuSwitch.settingWhenNotStarted = true;
            answer = CorvaneCommon::AskFeature(*client, menuSwitch);
        }
        // Any condition other than On and Off counts as not started, and so leaves the switch
        // disabled.
        const bool started = answer.condition == CorvaneCommon::FeatureCondition::On ||
                             answer.condition == CorvaneCommon::FeatureCondition::Off;
        ((*view).*disable)(!started);
        ((*view).*set)(answer.enabled);
        // The right is asked for the opposite of the setting, since that is what a click would
        // send: with the setting on, MayTurn gets false, and a refusal picks the "turn it off"
        // text. A module that has not started is disabled already, so the right is not asked and
        // the plain label is kept.
        const bool mayTurn = !started || CorvaneCommon::CallerStanding::MayTurn<Method>(!answer.enabled);
        // Has to follow the disable call above: a reason disables the item, and a later
        // disable(false) for a started module would make the refused switch usable again.
        view->SetSwitchRefused(position,
                               mayTurn ? std::wstring()
                               : answer.enabled
                                   ? CorvaneCommon::Translate("only an administrator of this computer can turn it off")
                                   : CorvaneCommon::Translate("only an administrator of this computer can turn it on"));
    });
}

// Sends the wanted setting and writes nothing to the menu; the switch follows when the module's
// ConnectEnabled signal runs its refresh. Without a client the click does nothing.
template <class Server>
void Switch(bool enable) {
    ContainProtectedChange(Clicked, [enable] {
        if (const auto client = Server::Instance()->Client()) client->Enable(enable);
    });
}

}  // namespace

void PopupMenu::RegisterPage() { Register(L"PopupMenu"); }

void PopupMenu::AttachEvents(const boost::shared_ptr<View::IPopupMenu>& view) {
    // Clearing the scoped connections disconnects them, so attaching a second time does not make a
    // handler run twice for one event.
    subscriptions_.clear();
    // The signals return plain connections; storing them as scoped ones ties them to this
    // presenter, which the handlers capture.
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    // Fits a handler without parameters to any signal: the generic lambda takes whatever arguments
    // the signal passes and drops them. The refreshes lose nothing by that, as they read the state
    // from the service themselves.
    const auto run = [this](void (PopupMenu::*handler)()) {
        return Guard([this, handler](auto&&...) { (this->*handler)(); });
    };

    // A server's callback object can be null. Its signals are then left out of this pass, while
    // those of the other servers are still connected.
    if (const auto callBack = CorvaneCommon::PinCodeServer::Instance()->CallBack()) {
        keep(callBack->ConnectPinCodeRequested(run(&PopupMenu::OnPinCodeRequested)));
        keep(callBack->ConnectPinCodeConfirmed(Guard([this](bool confirmed) { OnPinCodeConfirmed(confirmed); })));
    }
    if (const auto callBack = CorvaneCommon::RealTimeProtectionServer::Instance()->CallBack()) {
        keep(callBack->ConnectInitialized(run(&PopupMenu::RefreshRealTimeProtection)));
        keep(callBack->ConnectEnabled(run(&PopupMenu::RefreshRealTimeProtection)));
    }
    if (const auto callBack = CorvaneCommon::EmailProtectionServer::Instance()->CallBack()) {
        keep(callBack->ConnectInitialized(run(&PopupMenu::RefreshEmailProtection)));
        keep(callBack->ConnectEnabled(run(&PopupMenu::RefreshEmailProtection)));
    }
    if (const auto callBack = CorvaneCommon::NetworkProtectionServer::Instance()->CallBack())
        keep(callBack->ConnectEnabled(run(&PopupMenu::RefreshNetworkProtection)));
    if (const auto callBack = CorvaneCommon::WebProtectionServer::Instance()->CallBack()) {
        keep(callBack->ConnectInitialized(run(&PopupMenu::RefreshWebProtection)));
        keep(callBack->ConnectEnabled(run(&PopupMenu::RefreshWebProtection)));
    }
    if (const auto callBack = CorvaneCommon::GamingModeServer::Instance()->CallBack())
        keep(callBack->ConnectEnabled(run(&PopupMenu::RefreshGamingMode)));
    if (const auto callBack = CorvaneCommon::ScannerServer::Instance()->CallBack()) {
        // This signal decides whether the quick-scan item is usable; the scan and clean signals
        // below change its text.
        keep(callBack->ConnectInitialized(run(&PopupMenu::RefreshQuickScan)));
        // The one scan signal with a handler of its own: besides refreshing the text, it has the
        // scan page shown.
        keep(callBack->ConnectScanStarted(run(&PopupMenu::OnScanStarted)));
        keep(callBack->ConnectScanStopped(run(&PopupMenu::RefreshQuickScanText)));
        keep(callBack->ConnectScanPaused(run(&PopupMenu::RefreshQuickScanText)));
        keep(callBack->ConnectScanResumed(run(&PopupMenu::RefreshQuickScanText)));
        keep(callBack->ConnectScanDone(run(&PopupMenu::RefreshQuickScanText)));
        keep(callBack->ConnectScanFailed(run(&PopupMenu::RefreshQuickScanText)));
        keep(callBack->ConnectCleanStarted(run(&PopupMenu::RefreshQuickScanText)));
        keep(callBack->ConnectCleanPaused(run(&PopupMenu::RefreshQuickScanText)));
        keep(callBack->ConnectCleanResumed(run(&PopupMenu::RefreshQuickScanText)));
        keep(callBack->ConnectCleanStopped(run(&PopupMenu::RefreshQuickScanText)));
        keep(callBack->ConnectCleanDone(run(&PopupMenu::RefreshQuickScanText)));
        keep(callBack->ConnectCleanFailed(run(&PopupMenu::RefreshQuickScanText)));
    }

    keep(view->OnOpenApplication(run(&PopupMenu::OpenApplication)));
    keep(view->OnRealTimeProtection(Guard([this](bool enable) { SwitchRealTimeProtection(enable); })));
    keep(view->OnEmailProtection(Guard([this](bool enable) { SwitchEmailProtection(enable); })));
    keep(view->OnNetworkProtection(Guard([this](bool enable) { SwitchNetworkProtection(enable); })));
    keep(view->OnWebProtection(Guard([this](bool enable) { SwitchWebProtection(enable); })));
    keep(view->OnGamingMode(Guard([this](bool enable) { SwitchGamingMode(enable); })));
    keep(view->OnQuickScan(run(&PopupMenu::QuickScan)));
    keep(view->OnStartService(run(&PopupMenu::StartService)));
    keep(view->OnStopService(run(&PopupMenu::StopService)));

    // Both the director and its signals can be absent; the menu is then not told of a language
    // change.
    if (const boost::intrusive_ptr<Localization::IDirector> director = Program().LocalizationDirector())
        if (const auto signals = director->Signals())
            keep(signals->ConnectLocaleChanged(run(&PopupMenu::OnLocaleChanged)));

    // Start and loss of the connection share one full refresh. With no client it turns the
    // switches off and disables them, disables quick scan under its idle text and offers starting
    // the service.
    const auto application = CorvaneCommon::ApplicationServer::Instance();
    keep(application->OnStarted(run(&PopupMenu::RefreshAll)));
    keep(application->OnDisconnected(run(&PopupMenu::RefreshAll)));
    // The signals tell only of changes, so the present state is read here. Reading it after
    // connecting means that a change in between still reaches a handler.
    RefreshAll();
}

// In this and the four refreshes below, the position must match the view's order of switches,
// since SetSwitchRefused finds the item and its label by it. The Method has to be the Enable of
// the same module, so that the right asked about is the one for the call that Switch makes.
void PopupMenu::RefreshRealTimeProtection() {
    RefreshSwitch<CorvaneCommon::RealTimeProtectionServer,
                  CorvaneServiceKernel::IRpcRealTimeProtection::Method::Enable>(
        GetView(), 0, &View::IPopupMenu::DisableRealTimeProtection, &View::IPopupMenu::SetRealTimeProtectionEnabled);
}

void PopupMenu::RefreshEmailProtection() {
    RefreshSwitch<CorvaneCommon::EmailProtectionServer, CorvaneServiceKernel::IRpcEmailProtection::Method::Enable>(
        GetView(), 1, &View::IPopupMenu::DisableEmailProtection, &View::IPopupMenu::SetEmailProtectionEnabled);
}

void PopupMenu::RefreshNetworkProtection() {
    RefreshSwitch<CorvaneCommon::NetworkProtectionServer, CorvaneServiceKernel::IRpcNetworkProtection::Method::Enable>(
        GetView(), 2, &View::IPopupMenu::DisableNetworkProtection, &View::IPopupMenu::SetNetworkProtectionEnabled);
}

void PopupMenu::RefreshWebProtection() {
    RefreshSwitch<CorvaneCommon::WebProtectionServer, CorvaneServiceKernel::IRpcWebProtection::Method::Enable>(
        GetView(), 3, &View::IPopupMenu::DisableWebProtection, &View::IPopupMenu::SetWebProtectionEnabled);
}

void PopupMenu::RefreshGamingMode() {
    RefreshSwitch<CorvaneCommon::GamingModeServer, CorvaneServiceKernel::IRpcGamingMode::Method::Enable>(
        GetView(), 4, &View::IPopupMenu::DisableGamingMode, &View::IPopupMenu::SetGamingModeEnabled);
}

void PopupMenu::RefreshQuickScan() {
    const boost::shared_ptr<View::IPopupMenu> view = GetView();
    if (!view) return;
    CorvaneCommon::ContainRemoteFailure(Refreshed, [&] {
        // Stays false without a client, which disables the item. If the call throws,
        // DisableQuickScan is not reached and the item keeps its state.
        bool initialized = false;
        if (const auto client = CorvaneCommon::ScannerServer::Instance()->Client()) initialized = client->Initialized();
        view->DisableQuickScan(!initialized);
    });
}

// A number outside 1 to 5 gives the idle text: 3 reads "See Scan Result", while 0 and 7 both read
// "Quick Scan".
std::wstring PopupMenu::QuickScanText(std::int32_t state) {
    switch (state) {
        case 1:
            return CorvaneCommon::Translate("Scanning...");
        case 2:
            return CorvaneCommon::Translate("Scan Paused");
        case 3:
            return CorvaneCommon::Translate("See Scan Result");
        case 4:
            return CorvaneCommon::Translate("Cleaning...");
        case 5:
            return CorvaneCommon::Translate("Clean Paused");
        default:
            return CorvaneCommon::Translate("Quick Scan");
    }
}

void PopupMenu::RefreshQuickScanText() {
    const boost::shared_ptr<View::IPopupMenu> view = GetView();
    if (!view) return;
    // Stays 0 without a client or after a failed call. The text is written outside the contained
    // call, so in those cases the item goes back to "Quick Scan".
    std::int32_t state = 0;
    CorvaneCommon::ContainRemoteFailure(Refreshed, [&] {
        if (const auto client = CorvaneCommon::ScannerServer::Instance()->Client())
            state = static_cast<std::int32_t>(client->CurrentState());
    });
    view->SetQuickScanText(QuickScanText(state));
}

void PopupMenu::RefreshServiceState() {
    const boost::shared_ptr<View::IPopupMenu> view = GetView();
    if (!view) return;
    // Having a client is what counts as started here; no call is made to find out.
    const bool started = static_cast<bool>(CorvaneCommon::ApplicationServer::Instance()->Client());
    view->SetServiceStarted(started);
    // Stopping the service is an administrator's, by its row: another user is not offered it.
    const bool mayStop =
        !started ||
        CorvaneCommon::CallerStanding::MayCall<CorvaneServiceKernel::IRpcApplication::Method::StopService>();
    // SetServiceStarted(false) has already hidden the stop item, so without a service the right is
    // not asked and the label is just given back.
    view->SetStopServiceRefused(mayStop ? std::wstring()
                                        : CorvaneCommon::Translate("only an administrator of this computer can"));
}

// Calls to the modules are contained within each refresh, so one that fails does not keep the
// later items from being refreshed.
void PopupMenu::RefreshAll() {
    RefreshRealTimeProtection();
    RefreshEmailProtection();
    RefreshNetworkProtection();
    RefreshWebProtection();
    RefreshGamingMode();
    RefreshQuickScan();
    RefreshQuickScanText();
    RefreshServiceState();
}

void PopupMenu::SwitchRealTimeProtection(bool enable) { Switch<CorvaneCommon::RealTimeProtectionServer>(enable); }
void PopupMenu::SwitchEmailProtection(bool enable) { Switch<CorvaneCommon::EmailProtectionServer>(enable); }
void PopupMenu::SwitchNetworkProtection(bool enable) { Switch<CorvaneCommon::NetworkProtectionServer>(enable); }
void PopupMenu::SwitchWebProtection(bool enable) { Switch<CorvaneCommon::WebProtectionServer>(enable); }
void PopupMenu::SwitchGamingMode(bool enable) { Switch<CorvaneCommon::GamingModeServer>(enable); }

// One click with two meanings: in state 0 it starts a quick scan, in any other it leads to the
// scan instead. In state 3, for example, the item reads "See Scan Result" and the click ends in
// ShowScan.
void PopupMenu::QuickScan() {
    // Set inside the contained call and acted on after it, so that a failure in ShowScan is not
    // told as a scan that was not started.
    bool busy = false;
    // A scan the service turns down, or a start that fails, is told as the desktop tells it: "The scan was not
    // started" with why.
    const auto notStarted = [](const std::wstring& reason) {
        const std::wstring title = CorvaneCommon::Translate("The scan was not started");
        TellInNotification(title, CorvaneCommon::Translate("The scan was not started.") + L" " + reason);
    };
    // The two callbacks after the action end in the same notification: the first with the fixed
    // reason that an administrator is needed, the second with the reason it is handed.
    CorvaneCommon::ContainRefusedChange(
        Clicked,
        [&] {
            const auto client = CorvaneCommon::ScannerServer::Instance()->Client();
            if (!client) return;
            // This check and the start are separate calls. The state can change between them, and
            // the answer to StartScanner then decides.
            if (static_cast<std::int32_t>(client->CurrentState()) != 0) {
                busy = true;
                return;
            }
            try {
                client->StartScanner(CorvaneCommon::ScanType::Quick, static_cast<std::uint32_t>(::getpid()));
            } catch (const RCF::RemoteException& answer) {
                // The service was reached and said why it starts no scan; any other failure is no answer.
                if (answer.getErrorId() != RCF::RcfError_UserException) throw;
                // Taken, to start by itself when its turn comes behind another user's scan: no refusal.
                if (CorvaneCommon::ScanWaitsItsTurn(answer)) {
                    CORVANE_LOG_FUNCTION(Component, Clicked, Logger::LevelInfo,
                                         L"Scan waits its turn: " << StringHelper::ToWide(answer.getErrorString()));
                    TellInNotification(CorvaneCommon::ScanWaitsTitle(),
                                       CorvaneCommon::ScanWaitsText(answer.getErrorString()));
                    // Returns normally, so the waiting scan is told once and not also as one that
                    // did not start.
                    return;
                }
                CORVANE_LOG_FUNCTION(Component, Clicked, Logger::LevelInfo,
                                     L"Scan not started: " << StringHelper::ToWide(answer.getErrorString()));
                // The reasons the programs translate are shown so; any other is the service's, as a sentence.
                const std::string reason = answer.getErrorString();
                // A text that comes back different from the widened original counts as translated.
                const std::wstring translated = CorvaneCommon::Translate(reason.c_str());
                // A non-zero subsystem error takes precedence, and FailureReason then words the
                // message. Otherwise a translated text is shown as it is, and an unchanged one,
                // even if its translation merely reads the same, goes through ReasonInWords.
                notStarted(answer.getSubSystemError() != 0              ? CorvaneCommon::FailureReason(answer)
                           : translated != StringHelper::ToWide(reason) ? translated
                                                                        : CorvaneCommon::ReasonInWords(reason));
            }
        },
        [notStarted] { notStarted(CorvaneCommon::Translate("Only an administrator of this computer can do this.")); },
        notStarted);
    if (busy) Program().ShowScan();
}

// Launches the helper plainly first and asks for administrator rights only when that throws. A
// launch that throws nothing counts as done here; the menu changes later, when the connection's
// OnStarted signal runs RefreshAll.
void PopupMenu::StartService() {
    // The outer try also covers finding this program's folder and an exception from the
    // administrator launch; the inner one is there for the plain launch alone.
    try {
        const boost::filesystem::path helper = ProcessHelper::Process::ExecutablePath().parent_path() /
                                               ProcessHelper::ProgramFileName("CorvaneServiceHelper.exe");
        const std::wstring arguments = L"--service-start";
        try {
            ProcessHelper::Process::Spawn(helper, arguments, false);
        } catch (const boost::exception&) {
            CORVANE_LOG_FUNCTION(Component, Clicked, Logger::LevelInfo,
                                 StringHelper::ToWide(boost::current_exception_diagnostic_information()));
            std::wstring error;
            // Failure comes back here as false with a text in error, so it has to be checked as
            // well as caught.
            if (!ProcessHelper::Process::RunAsAdministrator(helper.wstring(), arguments, &error)) {
                CORVANE_LOG_FUNCTION(Component, Clicked, Logger::LevelError, error);
                TellServiceNotStarted();
            }
        }
    } catch (const boost::exception&) {
        CORVANE_LOG_FUNCTION(Component, Clicked, Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        TellServiceNotStarted();
    }
}

void PopupMenu::TellServiceNotStarted() {
    TellInNotification(CorvaneCommon::Translate("The service was not started"),
                       CorvaneCommon::Translate("Starting the protection service needs an administrator of this "
                                                "computer, and the start as one did not happen."));
}

void PopupMenu::StopService() {
    // Stopping is for administrators: a refusal (access denied) is told and the menu stays as it was.
    ContainProtectedChange(Clicked, [] {
        // Without a client there is nothing to stop and nothing is sent. After a stop, the lost
        // connection runs RefreshAll, which turns the menu to offering the start.
        if (const auto client = CorvaneCommon::ApplicationServer::Instance()->Client()) client->StopService();
    });
}

void PopupMenu::OpenApplication() { Program().OpenMainApplication(); }

// Reacts to the service's signal, not to the click. The text is refreshed first, so it is up to
// date even if the page cannot be shown.
void PopupMenu::OnScanStarted() {
    RefreshQuickScanText();
    CorvaneCommon::ContainRemoteFailure(Clicked, [] {
        if (const auto client = CorvaneCommon::ApplicationServer::Instance()->Client())
            client->ShowPage(CorvaneServiceKernel::Page::Scan);
    });
}

void PopupMenu::OnPinCodeRequested() { Program().ShowMainApplicationPinCode(); }

// A PIN that was not confirmed brings the PIN page up again, as a new request would; a confirmed
// one needs nothing from the tray.
void PopupMenu::OnPinCodeConfirmed(bool confirmed) {
    if (!confirmed) Program().ShowMainApplicationPinCode();
}

// The quick-scan text is written from here in the language of the moment, so it is translated and
// set again, after the view's refresh so that this does not replace it.
void PopupMenu::OnLocaleChanged() {
    if (const boost::shared_ptr<View::IPopupMenu> view = GetView()) {
        view->Refresh();
        RefreshQuickScanText();
    }
}

}  // namespace Presenter
}  // namespace CorvaneTray
