#include "CorvaneDesktop/Shell/FeatureInstallConfirmationPresenter.h"

#include "CorvaneClient/CorvaneCommon/ApplicationUpdaterHelper.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/PinRoad.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Localization/ISignals.h"
#include "Logger/Log.h"
#include "PlatformHelpers/MsiHelper/Product.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "PlatformHelpers/SystemHelper/OSVersion.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/exception.hpp>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool FeatureInstallConfirmationPresenterRegistered = (FeatureInstallConfirmation::Register(), true);

const char* const StartFunction =
    "CorvaneDesktop::Presenter::FeatureInstallConfirmation::InstallComponent::<lambda_1>::operator ()";

// The pages whose not-installed clicks prepare an installation, by their place in pageClicks_.
const wchar_t* const OfferingPages[] = {L"Home", L"RealTimeProtection", L"WebProtection", L"EmailProtection",
                                        L"NetworkProtection"};

// The features and what installs them, in the order of IFeatureInstallOffers::Feature; e-mail, web and network
// protection come with one component.
struct InstallableFeature {
    const char* text;
    const wchar_t* argument;
};
const wchar_t* const FirewallArgument = L"--install-firewall";
const InstallableFeature InstallableFeatures[] = {
    {"Real-Time Protection Unavailable", L"--install-real-time-protection"},
    {"Active Virus Control Unavailable", L"--install-active-virus-control"},
    {"Email Protection Unavailable", FirewallArgument},
    {"Web Protection Unavailable", FirewallArgument},
    {"Network Protection Unavailable", FirewallArgument},
};

}  // namespace

void FeatureInstallConfirmation::Register() {
    Presenter::Register(L"FeatureInstallConfirmation");
    RegisterHook<View::IApplication>(L"Application", &FeatureInstallConfirmation::OnApplication);
    RegisterHook<View::IFeatureInstallOffers>(OfferingPages[0], &FeatureInstallConfirmation::OnOfferingPage<0>);
    RegisterHook<View::IFeatureInstallOffers>(OfferingPages[1], &FeatureInstallConfirmation::OnOfferingPage<1>);
    RegisterHook<View::IFeatureInstallOffers>(OfferingPages[2], &FeatureInstallConfirmation::OnOfferingPage<2>);
    RegisterHook<View::IFeatureInstallOffers>(OfferingPages[3], &FeatureInstallConfirmation::OnOfferingPage<3>);
    RegisterHook<View::IFeatureInstallOffers>(OfferingPages[4], &FeatureInstallConfirmation::OnOfferingPage<4>);
    RegisterHook<View::IPinPrompt>(L"PinValidation", &FeatureInstallConfirmation::OnPinValidation);
}

boost::function<void()> FeatureInstallConfirmation::Prepare(View::IFeatureInstallOffers::Feature feature) {
    const InstallableFeature& installable = InstallableFeatures[static_cast<std::size_t>(feature)];
    const char* const text = installable.text;
    const wchar_t* const argument = installable.argument;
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
template <std::size_t Page>
void FeatureInstallConfirmation::OnOfferingPage(const boost::shared_ptr<View::IFeatureInstallOffers>& view) {
    auto& clicks = pageClicks_[Page];
    clicks.clear();
    if (!view) return;
    for (const boost::signals2::connection& click :
         view->ConnectInstallOffers([this](View::IFeatureInstallOffers::Feature feature) { return Prepare(feature); }))
        clicks.emplace_back(click);
}

void FeatureInstallConfirmation::AttachEvents(const boost::shared_ptr<View::IFeatureInstallConfirmation>& view) {
    subscriptions_.clear();
    subscriptions_.emplace_back(view->ConnectCancelClicked(Guard([this] { CancelInstallation(); })));
    subscriptions_.emplace_back(view->ConnectOkClicked(Guard([this] {
        ContainUserAction("CorvaneDesktop::Presenter::FeatureInstallConfirmation::ConfirmInstallation",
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
