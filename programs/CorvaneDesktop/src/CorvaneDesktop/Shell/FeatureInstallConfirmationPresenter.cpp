#include "CorvaneDesktop/Shell/FeatureInstallConfirmationPresenter.h"

#include "CorvaneCommon/ApplicationUpdaterHelper.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/PinRoad.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Localization/ISignals.h"
#include "Logger/Log.h"
#include "MsiHelper/Product.h"
#include "ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"
#include "SystemHelper/OSVersion.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/exception.hpp>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool FeatureInstallConfirmationPresenterRegistered = (FeatureInstallConfirmation::Register(), true);

const char* const StartFunction =
    "CorvaneDesktop::Presenter::FeatureInstallConfirmation::InstallComponent::<lambda_1>::operator ()";

// The hooked pages whose not-installed clicks prepare an installation, by their place in pageClicks_.
enum HookedPage {
    FeatureInstallConfirmationHome,
    FeatureInstallConfirmationRealTimeProtection,
    FeatureInstallConfirmationWebProtection,
    FeatureInstallConfirmationEmailProtection,
    FeatureInstallConfirmationNetworkProtection
};

// The features and what installs them; e-mail, web and network protection come with one component.
const char* const RealTimeText = "Real-Time Protection Unavailable";
const wchar_t* const RealTimeArgument = L"--install-real-time-protection";
const char* const ActiveVirusControlText = "Active Virus Control Unavailable";
const wchar_t* const ActiveVirusControlArgument = L"--install-active-virus-control";
const char* const EmailText = "Email Protection Unavailable";
const char* const WebText = "Web Protection Unavailable";
const char* const NetworkText = "Network Protection Unavailable";
const wchar_t* const FirewallArgument = L"--install-firewall";

}  // namespace

void FeatureInstallConfirmation::Register() {
    Presenter::Register(L"FeatureInstallConfirmation");
    RegisterHook<View::IApplication>(L"Application", &FeatureInstallConfirmation::OnApplication);
    RegisterHook<View::IHome>(L"Home", &FeatureInstallConfirmation::OnHome);
    RegisterHook<View::IRealTimeProtection>(L"RealTimeProtection", &FeatureInstallConfirmation::OnRealTimeProtection);
    RegisterHook<View::IWebProtection>(L"WebProtection", &FeatureInstallConfirmation::OnWebProtection);
    RegisterHook<View::IEmailProtection>(L"EmailProtection", &FeatureInstallConfirmation::OnEmailProtection);
    RegisterHook<View::INetworkProtection>(L"NetworkProtection", &FeatureInstallConfirmation::OnNetworkProtection);
    RegisterHook<View::IPinValidation>(L"PinValidation", &FeatureInstallConfirmation::OnPinValidation);
}

boost::function<void()> FeatureInstallConfirmation::Prepare(const char* text, const wchar_t* argument) {
    return Guard([this, text, argument] {
        // In the language in force at the click; a later change of language leaves it.
        if (const boost::shared_ptr<View::IFeatureInstallConfirmation> view = GetView())
            view->SetFeatureText(Translate(text));
        InstallComponent(argument);
    });
}

// Each hook connects its page's not-installed clicks when the page is made, so the preparation runs before the
// page's own handler (connected when it loads) asks the main window for the light box. A later page of the same
// name takes the place of the earlier one.
void FeatureInstallConfirmation::OnHome(const boost::shared_ptr<View::IHome>& view) {
    auto& clicks = pageClicks_[FeatureInstallConfirmationHome];
    clicks.clear();
    if (!view) return;
    clicks.emplace_back(view->ConnectClick(View::IHome::RealTimeProtectionNotInstalledClicked,
                                           Prepare(RealTimeText, RealTimeArgument)));
    clicks.emplace_back(
        view->ConnectClick(View::IHome::EmailProtectionNotInstalledClicked, Prepare(EmailText, FirewallArgument)));
    clicks.emplace_back(
        view->ConnectClick(View::IHome::WebProtectionNotInstalledClicked, Prepare(WebText, FirewallArgument)));
    clicks.emplace_back(
        view->ConnectClick(View::IHome::NetworkProtectionNotInstalledClicked, Prepare(NetworkText, FirewallArgument)));
}

void FeatureInstallConfirmation::OnRealTimeProtection(const boost::shared_ptr<View::IRealTimeProtection>& view) {
    auto& clicks = pageClicks_[FeatureInstallConfirmationRealTimeProtection];
    clicks.clear();
    if (!view) return;
    clicks.emplace_back(view->ConnectRealTimeProtectionNotInstalledClicked(Prepare(RealTimeText, RealTimeArgument)));
    clicks.emplace_back(view->ConnectActiveVirusControlNotInstalledClicked(
        Prepare(ActiveVirusControlText, ActiveVirusControlArgument)));
}

void FeatureInstallConfirmation::OnWebProtection(const boost::shared_ptr<View::IWebProtection>& view) {
    auto& clicks = pageClicks_[FeatureInstallConfirmationWebProtection];
    clicks.clear();
    if (!view) return;
    // Parental control comes with web protection.
    clicks.emplace_back(view->ConnectWebProtectionNotInstalledClicked(Prepare(WebText, FirewallArgument)));
    clicks.emplace_back(view->ConnectParentalControlNotInstalledClicked(Prepare(WebText, FirewallArgument)));
}

void FeatureInstallConfirmation::OnEmailProtection(const boost::shared_ptr<View::IEmailProtection>& view) {
    auto& clicks = pageClicks_[FeatureInstallConfirmationEmailProtection];
    clicks.clear();
    if (!view) return;
    clicks.emplace_back(view->ConnectNotInstalledClicked(Prepare(EmailText, FirewallArgument)));
}

void FeatureInstallConfirmation::OnNetworkProtection(const boost::shared_ptr<View::INetworkProtection>& view) {
    auto& clicks = pageClicks_[FeatureInstallConfirmationNetworkProtection];
    clicks.clear();
    if (!view) return;
    clicks.emplace_back(view->ConnectNotInstalledClicked(Prepare(NetworkText, FirewallArgument)));
}

void FeatureInstallConfirmation::AttachEvents(const boost::shared_ptr<View::IFeatureInstallConfirmation>& view) {
    subscriptions_.clear();
    subscriptions_.emplace_back(view->ConnectCancelClicked(Guard([this] { CancelInstallation(); })));
    subscriptions_.emplace_back(view->ConnectOkClicked(Guard([this] {
        ContainRemoteFailure("CorvaneDesktop::Presenter::FeatureInstallConfirmation::ConfirmInstallation",
                             [this] { ConfirmInstallation(); });
    })));
    if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
        subscriptions_.emplace_back(director->Signals()->ConnectLocaleChanged(
            Guard([this](const boost::intrusive_ptr<Localization::ILocale>&) { UpdateShield(); })));
    UpdateShield();
}

void FeatureInstallConfirmation::UpdateShield() {
    const boost::shared_ptr<View::IFeatureInstallConfirmation> view = GetView();
    if (!view) return;
    // From the first version that asks an administrator's consent on; this system is no such version.
    view->SetShield(SystemHelper::OSVersion().Type() >= SystemHelper::OSVersion::OSWinVista);
}

void FeatureInstallConfirmation::InstallComponent(const std::wstring& argument) {
    pending_ = [argument] { return StartUpdater(argument); };
}

void FeatureInstallConfirmation::CancelInstallation() {
    if (const boost::shared_ptr<View::IApplication> window = application_.lock())
        window->HideFeatureInstallConfirmation();
}

void FeatureInstallConfirmation::ConfirmInstallation() {
    CallWithPin("CorvaneDesktop::Presenter::FeatureInstallConfirmation::CallWithPin", application_, pinValidation_,
                Guard([this] { InstallAndClose(); }));
}

void FeatureInstallConfirmation::InstallAndClose() {
    const boost::shared_ptr<View::IApplication> window = application_.lock();
    if (!window || !pending_) return;
    // A start that failed keeps the light box and its installation: OK may be pressed again.
    if (pending_()) window->Close();
}

bool FeatureInstallConfirmation::StartUpdater(const std::wstring& argument) {
    const std::wstring name = CorvaneCommon::ApplicationUpdaterHelper::UpdaterProductName();
    const boost::shared_ptr<MsiHelper::Product> updater = MsiHelper::Product::FindByName(name);
    if (!updater) {
        CORVANE_LOG_FUNCTION(Component, StartFunction, Logger::LevelError,
                             L"Couldn't get product by name. Component id: " << name);
        return false;
    }
    const boost::filesystem::path path =
        updater->InstallLocation() / ProcessHelper::ProgramFileName("CorvaneUpdater.exe");
    CORVANE_LOG_FUNCTION(Component, StartFunction, Logger::LevelInfo, L"Updater path: " << path.wstring());
    try {
        ProcessHelper::Process::Spawn(path, argument, false);
        return true;
    } catch (const boost::exception&) {
        CORVANE_LOG_FUNCTION(Component, StartFunction, Logger::LevelInfo,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
    std::wstring error;
    const bool started = ProcessHelper::Process::RunAsAdministrator(path.wstring(), argument, &error);
    if (!started) CORVANE_LOG_FUNCTION(Component, StartFunction, Logger::LevelError, error);
    return started;
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
