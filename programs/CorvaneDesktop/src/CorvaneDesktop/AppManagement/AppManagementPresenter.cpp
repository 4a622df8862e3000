#include "CorvaneDesktop/AppManagement/AppManagementPresenter.h"

#include "CorvaneClient/CorvaneCommon/CallerStanding.h"
#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/MakerSiteUrl.h"
#include "CorvaneDesktop/Pin/PinMailService.h"
#include "CorvaneDesktop/Shell/AddressOpening.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/PinRoad.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/UtmParameters.h"
#include "Localization/ILocale.h"
#include "Localization/ISignals.h"
#include "Logger/Log.h"
#include "MsiHelper/Version.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"
#include "SystemHelper/Environment.h"

#include <boost/locale/message.hpp>

#include <exception>
#include <locale>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool AppManagementPresenterRegistered = (AppManagement::Register(), true);

const char* const AppManagementClicked = "CorvaneDesktop::Presenter::AppManagement::AttachEvents";

// The program's version as the page shows it.
const wchar_t* const ApplicationVersion = L"11,12,945,9202";

// "N/A" in the language in force; as it stands where the language has no catalogue.
std::wstring NotAvailable() {
    const std::locale current;
    if (!std::has_facet<boost::locale::message_format<wchar_t>>(current)) return L"N/A";
    return boost::locale::translate(L"N/A").str(current);
}

}  // namespace

void AppManagement::Register() {
    Presenter::Register(L"AppManagement");
    RegisterHook<View::IApplication>(L"Application", &AppManagement::OnApplication);
    RegisterHook<View::IAppManagementCoordinator>(L"AppManagementCoordinator", &AppManagement::OnCoordinator);
    RegisterHook<MarkupFrame::IClientFactoryObject>(L"AppManagementIgnoredNotifications", &AppManagement::OnKeepAlive);
    RegisterHook<MarkupFrame::IClientFactoryObject>(L"SupportCenter", &AppManagement::OnKeepAlive);
    RegisterHook<View::IPinManagement>(L"PinManagement", &AppManagement::OnPinManagement);
    RegisterHook<View::IPinValidation>(L"PinValidation", &AppManagement::OnPinValidation);
}

std::wstring AppManagement::HalvenetPage() {
    const std::wstring configured = SystemHelper::Environment::Variable(L"CORVANE_HALVENET_SITE");
    return configured.empty() ? L"http://www.tallomir.example/halvenet" : configured;
}

void AppManagement::AttachEvents(const boost::shared_ptr<View::IAppManagement>& view) {
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    // A page handler whose call fails tells it and leaves the page usable.
    const auto contained = [this](const boost::function<void()>& handler) {
        return Guard([handler] { ContainUserAction(AppManagementClicked, handler); });
    };
    const auto application = CorvaneCommon::ApplicationServer::Instance();
    const auto pin = CorvaneCommon::PinCodeServer::Instance();
    const auto halvenet = CorvaneCommon::HalvenetServer::Instance();

    keep(application->CallBack()->ConnectRequestLocaleChange(Guard([](std::uint64_t id) {
        if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
            director->SetCurrentLocale(id);
    })));

    using PinMethod = CorvaneServiceKernel::IRpcPinCode::Method;
    using Scenario = View::IPinManagement::Scenario;
    // The PIN box in a scenario that changes what only an administrator may change (by the method's row): refused
    // here to anyone else before the PIN or a new value is asked for; else opened, after the PIN where `checked`.
    // Called from guarded slots only.
    const auto pinBox = [this](bool allowed, Scenario::Enum scenario, bool checked) {
        return [this, allowed, scenario, checked] {
            if (!allowed) return TellAdministratorOnly();
            ContainUserAction(AppManagementClicked, [this, scenario, checked] {
                if (checked)
                    CallWithPinCodeCheck([this, scenario] { ShowPinManagement(scenario); });
                else
                    ShowPinManagement(scenario);
            });
        };
    };
    using CorvaneCommon::CallerStanding;
    const auto mayChangeAddress = [] {
        return CallerStanding::MayCall<PinMethod::RetrievalEmail::Of<void(const std::wstring&)>>();
    };
    keep(view->OnChangeEmailClicked(
        Guard([pinBox, mayChangeAddress] { pinBox(mayChangeAddress(), Scenario::EmailChange, true)(); })));
    keep(view->OnInsertEmailClicked(
        Guard([pinBox, mayChangeAddress] { pinBox(mayChangeAddress(), Scenario::EmailFirstTime, true)(); })));
    // Gaming mode's switch is bound to its module's setting (a module not started shows "Not available"; switching
    // it on, which holds back every user's warnings, is offered only to whom the row lets). The PIN lock's and
    // threat sharing's box stay this page's own: the lock is switched on through the PIN's own road (set one up
    // first, or confirm it and EnableWithoutPinRequest), not through the row's setter; threat sharing's box shows
    // off without the service, tells a refusal in its own words, and is read again only once the box has closed,
    // after the click has toggled it.
    decltype(gamingMode_)::Page gaming;
    gaming.started = [](decltype(gamingMode_)::Stub& client) { return client.Initialized(); };
    gaming.readOnCallback = true;
    gaming.prefix = "GamingMode.";
    gamingMode_.Attach(view, subscriptions_, {}, std::move(gaming));
    keep(view->OnDisabledSecurityPinClicked(contained([this, pin] {
        const auto client = pin->Client();
        if (!client || !client->PinCodeExists()) {
            ShowPinManagement(View::IPinManagement::Scenario::PinFirstTime);
            return;
        }
        ForcePinCodeCheck([pin] {
            // Run later, after a PIN entry: the connection may have changed since. A refusal or a failure is told.
            ContainProtectedChange("CorvaneDesktop::Presenter::AppManagement::ForcePinCodeCheck", [pin] {
                if (const auto live = pin->Client()) live->EnableWithoutPinRequest(true);
            });
        });
    })));
    keep(view->OnEnabledSecurityPinClicked(Guard([pin] {
        if (!CorvaneCommon::CallerStanding::MayCall<CorvaneServiceKernel::IRpcPinCode::Method::Enable>(true)) {
            TellAdministratorOnly();
            return;
        }
        ContainProtectedChange(AppManagementClicked, [pin] {
            if (const auto client = pin->Client()) client->Enable(false);
        });
    })));
    keep(view->OnChangeSecurityPinClicked(Guard([pinBox] {
        pinBox(CallerStanding::MayCall<PinMethod::CurrentPinCode::Of<void(const std::wstring&)>>(), Scenario::PinChange,
               true)();
    })));
    keep(view->OnInsertSecurityPinClicked(Guard([pinBox] {
        pinBox(CallerStanding::MayCall<PinMethod::SetPinWithoutPinRequest>(), Scenario::PinFirstTime, false)();
    })));
    keep(view->OnVisitHalvenetClicked(Guard([this] { OpenHalvenetPage(); })));
    keep(view->OnHalvenetSwitched(Guard([this, halvenet](bool enable) {
        const bool changed = ContainProtectedChange(
            AppManagementClicked,
            [this, halvenet, enable] {
                const auto client = halvenet->Client();
                if (GetView() && client) client->Enable(enable);
            },
            CorvaneCommon::CallerStanding::OnlyAnAdministratorCan(HalvenetOffWords()));
        // A change not made shows what the service holds again, once the click has toggled the box.
        if (changed) return;
        const auto callBack = halvenet->CallBack();
        AfterQuestionCloses(callBack ? callBack->GuiLoop() : nullptr, Guard([this] {
                                ContainRemoteFailure(AppManagementClicked, [this] { UpdateHalvenet(); });
                            }));
    })));
    keep(view->OnResetAllClicked(Guard([this] {
        // A user the service would refuse is told so at once, not after the question and the PIN.
        if (!CorvaneCommon::CallerStanding::MayCall<CorvaneServiceKernel::IRpcReset::Method::Reset>()) {
            TellAdministratorOnly();
            return;
        }
        if (const boost::shared_ptr<View::IApplication> window = application_.lock()) window->ShowResetConfirmation();
    })));
    keep(view->OnManageIgnoredNotificationsClicked(Guard([this] {
        if (const boost::shared_ptr<View::IAppManagementCoordinator> coordinator = coordinator_.lock())
            coordinator->ShowAppManagementIgnoredNotifications();
    })));
    keep(view->OnLocaleChanged(Guard([this](std::uint64_t id) { ChangeLocale(id); })));

    keep(application->OnStarted(Guard([this] {
        SelectCurrentLocale();
        UpdateAll();
    })));
    if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
        keep(director->Signals()->ConnectLocaleChanged(
            Guard([this](const boost::intrusive_ptr<Localization::ILocale>& locale) {
                if (const boost::shared_ptr<View::IAppManagement> live = GetView())
                    if (locale) live->SelectLocale(static_cast<std::uint32_t>(locale->Id()));
                UpdateAll();
            })));
    keep(halvenet->CallBack()->ConnectEnabled(Guard([this](bool enabled) { ShowHalvenet(enabled); })));
    const auto securityPin = [this] {
        ContainRemoteFailure("CorvaneDesktop::Presenter::AppManagement::UpdateSecurityPin",
                             [this] { UpdateSecurityPin(); });
        ContainRemoteFailure("CorvaneDesktop::Presenter::AppManagement::UpdateEmail", [this] { UpdateEmail(); });
    };
    keep(pin->CallBack()->ConnectEnabled(Guard([securityPin](bool) { securityPin(); })));
    keep(pin->CallBack()->ConnectRetrievalEmailChanged(Guard([this](const std::wstring&) {
        ContainRemoteFailure("CorvaneDesktop::Presenter::AppManagement::UpdateEmail", [this] { UpdateEmail(); });
    })));
    // The new PIN it carries is not the page's business.
    keep(pin->CallBack()->ConnectSecurityPinChanged(Guard([securityPin](const std::wstring&) { securityPin(); })));

    InitLocaleList();
}

void AppManagement::InitLocaleList() {
    const boost::shared_ptr<View::IAppManagement> view = GetView();
    const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector();
    if (!view || !director) return;
    for (const boost::intrusive_ptr<Localization::ILocale>& locale : director->Locales()) {
        if (locale->Available()) continue;
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::AppManagement::InitLocaleList", Logger::LevelInfo,
                             L"Locale " << StringHelper::ToWide(locale->Code()) << L" isn't available");
        view->HideLocale(locale->Id());
    }
}

void AppManagement::SelectCurrentLocale() {
    const boost::shared_ptr<View::IAppManagement> view = GetView();
    const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector();
    if (!view || !director) return;
    if (const boost::intrusive_ptr<Localization::ILocale> current = director->CurrentLocale())
        view->SelectLocale(static_cast<std::uint32_t>(current->Id()));
}

void AppManagement::UpdateAll() {
    UpdateAllowed();
    // Each section on its own: one the service cannot answer for keeps none of the others from the page.
    gamingMode_.Refresh();
    ContainRemoteFailure("CorvaneDesktop::Presenter::AppManagement::UpdateSecurityPin",
                         [this] { UpdateSecurityPin(); });
    ContainRemoteFailure("CorvaneDesktop::Presenter::AppManagement::UpdateEmail", [this] { UpdateEmail(); });
    UpdateApplicationVersion();
    ContainRemoteFailure("CorvaneDesktop::Presenter::AppManagement::UpdateHalvenet", [this] { UpdateHalvenet(); });
}

// From the rows the service's guard enforces and this user's standing, read once a connection: a control for what
// the service would refuse is disabled with who may, before anything is typed or asked.
void AppManagement::UpdateAllowed() {
    const boost::shared_ptr<View::IAppManagement> view = GetView();
    if (!view) return;
    using CorvaneCommon::CallerStanding;
    using Pin = CorvaneServiceKernel::IRpcPinCode::Method;
    View::IAppManagement::Allowed allowed;
    allowed.setPin = CallerStanding::MayCall<Pin::SetPinWithoutPinRequest>();
    allowed.changePin = CallerStanding::MayCall<Pin::CurrentPinCode::Of<void(const std::wstring&)>>();
    allowed.turnPinOff = CallerStanding::MayCall<Pin::Enable>(true);
    allowed.email = CallerStanding::MayCall<Pin::RetrievalEmail::Of<void(const std::wstring&)>>();
    allowed.reset = CallerStanding::MayCall<CorvaneServiceKernel::IRpcReset::Method::Reset>();
    view->SetAllowed(allowed, CallerStanding::AdministratorOnlyText());
}

void AppManagement::UpdateSecurityPin() {
    const boost::shared_ptr<View::IAppManagement> view = GetView();
    const auto client = CorvaneCommon::PinCodeServer::Instance()->Client();
    if (!view || !client) return;
    bool exists = false;
    bool enabled = false;
    View::IAppManagement::FeatureState::Enum state = View::IAppManagement::FeatureState::NotInitialized;
    if (client->Initialized()) {
        exists = client->PinCodeExists();
        enabled = client->Enabled();
        state = exists && enabled ? View::IAppManagement::FeatureState::Enabled
                                  : View::IAppManagement::FeatureState::Disabled;
        view->ShowInsertSecurityPin(!exists);
    } else {
        view->ShowInsertSecurityPin(false);
    }
    view->ShowChangeSecurityPin(exists);
    view->EnableChangeSecurityPin(exists && enabled);
    view->EnableChangeEmail(exists && enabled);
    view->EnableInsertEmail(enabled);
    view->SetSecurityPinState(state);
}

void AppManagement::UpdateEmail() {
    const boost::shared_ptr<View::IAppManagement> view = GetView();
    const auto client = CorvaneCommon::PinCodeServer::Instance()->Client();
    if (!view || !client) return;
    const bool exists = client->PinCodeExists();
    // No address is offered where no mail service could send a forgotten PIN to it.
    view->ShowEmailBlock(exists && ForgottenPinMailSetUp());
    if (!exists) return;
    const std::wstring address = client->RetrievalEmail();
    view->ShowInsertEmail(address.empty());
    view->ShowChangeEmail(!address.empty());
    view->SetEmail(address.empty() ? NotAvailable() : address);
}

void AppManagement::UpdateApplicationVersion() {
    if (const boost::shared_ptr<View::IAppManagement> view = GetView())
        view->SetApplicationVersion(MsiHelper::Version::FromString(ApplicationVersion));
}

void AppManagement::UpdateHalvenet() {
    const auto client = CorvaneCommon::HalvenetServer::Instance()->Client();
    ShowHalvenet(client ? bool(client->Enabled()) : false);
}

std::wstring AppManagement::HalvenetOffWords() {
    return Translate("stop sharing threat information with the community");
}

// Unticking the box while on is an administrator's, by the switch's row: no protection of this computer changes, but
// every user's threats stop being shared.
void AppManagement::ShowHalvenet(bool enabled) {
    const boost::shared_ptr<View::IAppManagement> view = GetView();
    if (!view) return;
    view->SetHalvenetEnabled(
        enabled,
        CorvaneCommon::CallerStanding::TurnRefusal<CorvaneServiceKernel::IRpcHalvenet::Method::Enable>(
            !enabled, enabled ? HalvenetOffWords() : Translate("share threat information with the community")));
}

void AppManagement::ChangeLocale(std::uint64_t id) {
    const char* const function = "CorvaneDesktop::Presenter::AppManagement::ChangeLocale";
    bool locked = false;
    bool confirmed = false;
    const bool asked = ContainRemoteFailure(function, [&] {
        const auto client = CorvaneCommon::PinCodeServer::Instance()->Client();
        if (!client) return;
        locked = client->Enabled();
        if (locked) confirmed = client->PinCodeConfirmed();
    });
    if (asked && locked && !confirmed) SelectCurrentLocale();
    // The user's choice: a language the service did not take is told, and the list shows the one in force.
    const bool changed = ContainProtectedChange(
        function,
        [id] {
            if (const auto client = CorvaneCommon::ApplicationServer::Instance()->Client()) client->SetLocale(id);
        },
        Translate("Only an administrator of this computer can do this."));
    if (!changed) SelectCurrentLocale();
}

void AppManagement::TellAdministratorOnly() { TellWarning(CorvaneCommon::CallerStanding::AdministratorOnlyText()); }

void AppManagement::CallWithPinCodeCheck(const boost::function<void()>& action) {
    const auto client = CorvaneCommon::PinCodeServer::Instance()->Client();
    if (!client) return;
    if (client->Enabled())
        ForcePinCodeCheck(action);
    else
        action();
}

void AppManagement::ForcePinCodeCheck(const boost::function<void()>& action) {
    CallWithPin("CorvaneDesktop::Presenter::AppManagement::ForcePinCodeCheck", application_, pinValidation_, action,
                PinCheck::Forced);
}

void AppManagement::ShowPinManagement(View::IPinManagement::Scenario::Enum scenario) {
    const boost::shared_ptr<View::IPinManagement> management = pinManagement_.lock();
    const boost::shared_ptr<View::IApplication> window = application_.lock();
    if (!management || !window) return;
    management->SetScenario(scenario);
    window->ShowPinManagement();
}

void AppManagement::OpenHalvenetPage() {
    try {
        OpenAddress("CorvaneDesktop::Presenter::AppManagement::OpenHalvenetPage",
                    MakerSiteUrl::Create(HalvenetPage(), UtmParameters::Partner()));
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::AppManagement::OpenHalvenetPage",
                             Logger::LevelError, StringHelper::ToWide(e.what()));
        TellFailure(Translate("The page could not be opened."));
    }
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
