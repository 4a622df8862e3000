#include "CorvaneDesktop/Pin/PinManagementPresenter.h"

#include "CorvaneClient/CorvaneCommon/CallerStanding.h"
#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/Detail/EmailValidator.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Pin/PinInputs.h"
#include "CorvaneDesktop/Pin/PinMailService.h"
#include "CorvaneDesktop/Shell/PinRoad.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool PinManagementPresenterRegistered = (PinManagement::Register(), true);

typedef View::IPinManagement::Scenario PinManagementScenario;
typedef View::IPinManagement PinManagementPage;

const char* const PinManagementClicked = "CorvaneDesktop::Presenter::PinManagement::AttachEvents";
const char* const SetupRequestedFunction = "CorvaneDesktop::Presenter::PinManagement::AttachEvents::SetupRequested";
const char* const RequestSetupFunction = "CorvaneDesktop::Presenter::PinManagement::RequestPinCodeSetup";
const char* const CloseFunction = "CorvaneDesktop::Presenter::PinManagement::CloseLightbox";

// The desktop's number of the PIN management light box in ShowLightbox (the service relays it unread).
const CorvaneServiceKernel::Lightbox::Enum PinManagementLightBox = static_cast<CorvaneServiceKernel::Lightbox::Enum>(1);

bool ValidAddress(const std::wstring& email) {
    return CorvaneCommon::Detail::EmailValidator<CorvaneCommon::EmailValidatorTag>::Valid(email);
}

// Whether the service counts this desktop's user among its administrators, read once a connection
// (CorvaneCommon::CallerStanding); a service that cannot tell is taken as saying no: such a user's road works for an
// administrator too.
bool CallerIsAdministrator(const char*) { return CorvaneCommon::CallerStanding::Administrator(); }

// Whether the new PIN was typed the same twice; if not, that is told in front and the second entry emptied for
// another try, nothing sent.
bool SameTwice(View::IPinManagement& view, PinManagementScenario::Enum scenario) {
    if (view.GetPin(scenario) == view.GetPinAgain(scenario)) return true;
    view.ClearPinAgain(scenario);
    TellWarning(Translate("The two PINs you typed differ. Type the same PIN twice."));
    return false;
}

// A refusal on this page is about the lock itself, not about lowering a protection.
std::wstring PinRefusalText() {
    return Translate(
        "The service did not allow this change of the PIN lock. Only an administrator of this computer can set up "
        "the PIN lock, change or remove its PIN, or change the address a new PIN is sent to.");
}

}  // namespace

void PinManagement::Register() {
    Presenter::Register(L"PinManagement");
    RegisterHook<View::IApplication>(L"Application", &PinManagement::OnApplication);
    RegisterHook<View::IAppManagementCoordinator>(L"AppManagementCoordinator", &PinManagement::OnCoordinator);
    RegisterHook<View::IFeatures>(L"Features", &PinManagement::OnFeatures);
    RegisterHook<View::IPinValidation>(L"PinValidation", &PinManagement::OnPinValidation);
}

void PinManagement::AttachEvents(const boost::shared_ptr<View::IPinManagement>& view) {
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    const auto contained = [this](const boost::function<void()>& handler) {
        return Guard(ToldAction(PinManagementClicked, handler));
    };
    keep(view->ConnectClick(PinManagementPage::PinFirstTimeSubmitClicked, contained([this] { FirstPin(); })));
    keep(view->ConnectClick(PinManagementPage::EmailFirstTimeSubmitClicked,
                            contained([this] { FirstAddress(PinManagementScenario::EmailFirstTime); })));
    keep(view->ConnectClick(PinManagementPage::EmailFirstTimeFailSubmitClicked,
                            contained([this] { FirstAddress(PinManagementScenario::EmailFirstTimeFail); })));
    keep(view->ConnectClick(PinManagementPage::PinChangeSubmitClicked, contained([this] { ChangePin(); })));
    keep(view->ConnectClick(PinManagementPage::EmailChangeSubmitClicked,
                            contained([this] { ChangeAddress(PinManagementScenario::EmailChange); })));
    keep(view->ConnectClick(PinManagementPage::EmailChangeFailSubmitClicked,
                            contained([this] { ChangeAddress(PinManagementScenario::EmailChangeFail); })));
    keep(view->ConnectClick(PinManagementPage::AppManagementLinkClicked, contained([this] { ShowAppManagement(); })));
    for (const PinManagementPage::Click click :
         {PinManagementPage::PinFirstTimeCancelClicked, PinManagementPage::EmailFirstTimeCancelClicked,
          PinManagementPage::EmailFirstTimeFailCancelClicked, PinManagementPage::PinEmailFirstTimeSuccessCloseClicked,
          PinManagementPage::PinChangeCloseClicked, PinManagementPage::PinChangeSuccessCloseClicked,
          PinManagementPage::EmailChangeCancelClicked, PinManagementPage::EmailChangeFailCancelClicked,
          PinManagementPage::EmailChangeSuccessCloseClicked, PinManagementPage::CloseClicked})
        keep(view->ConnectClick(click, Guard([] { CloseLightbox(); })));

    const auto application = CorvaneCommon::ApplicationServer::Instance();
    keep(application->OnStarted(Guard([] { RequestPinCodeSetup(); })));
    // The light box goes in every desktop: what was typed and shown goes with it.
    keep(application->CallBack()->ConnectShowLightboxRequest(
        Guard([this](CorvaneServiceKernel::Lightbox::Enum lightBox, bool) {
            if (lightBox != PinManagementLightBox) return;
            if (const boost::shared_ptr<View::IPinManagement> live = GetView()) live->ClearSummaries();
        })));
    if (const auto callBack = CorvaneCommon::PinCodeServer::Instance()->CallBack()) {
        keep(callBack->ConnectPinCodeSetupRequested(Guard([this] { SetupRequested(); })));
        // A change queued behind the lock is done only when the service reports it applied.
        keep(callBack->ConnectSecurityPinChanged(Guard([this](const std::wstring&) {
            if (!pinPending_) return;
            pinPending_ = false;
            if (const boost::shared_ptr<View::IPinManagement> live = GetView())
                live->SetScenario(PinManagementScenario::PinChangeSuccess);
        })));
        keep(callBack->ConnectRetrievalEmailChanged(Guard([this](const std::wstring& address) {
            if (!addressPending_ || *addressPending_ != address) return;
            addressPending_.reset();
            if (const boost::shared_ptr<View::IPinManagement> live = GetView()) {
                live->SetEmailText(PinManagementScenario::EmailChangeSuccess, address);
                live->SetScenario(PinManagementScenario::EmailChangeSuccess);
            }
        })));
    }
}

void PinManagement::FirstPin() {
    const boost::shared_ptr<View::IPinManagement> view = GetView();
    const auto client = CorvaneCommon::PinCodeServer::Instance()->Client();
    if (!view || !client) return;
    const std::wstring pin = view->GetPin(PinManagementScenario::PinFirstTime);
    // An empty PIN would be taken as none and the lock switched on over nothing.
    if (!View::PinInputs::IsNewPin(pin)) return;
    if (!SameTwice(*view, PinManagementScenario::PinFirstTime)) return;
    // Which summary follows depends on the address: a failure to read it is told, and nothing is set.
    std::wstring email;
    if (!ContainProtectedChange(
            "CorvaneDesktop::Presenter::PinManagement::FirstPin",
            [&client, &email] { email = client->RetrievalEmail(); }, PinRefusalText()))
        return;
    const bool set = ContainProtectedChange(
        "CorvaneDesktop::Presenter::PinManagement::FirstPin",
        [&client, &pin] {
            client->SetPinWithoutPinRequest(pin);
            client->ForcePinCode(pin);
            client->EnableWithoutPinRequest(true);
        },
        PinRefusalText());
    if (!set) return;
    // The PIN goes no further than the service: the summary says that one is set, never its digits. Without a mail
    // service no address is asked for, and the summary says that a forgotten PIN cannot be sent.
    const bool mail = ForgottenPinMailSetUp();
    view->ShowMailService(mail);
    if (!mail) {
        view->SetEmailText(PinManagementScenario::PinEmailFirstTimeSuccess, std::wstring());
        view->SetScenario(PinManagementScenario::PinEmailFirstTimeSuccess);
    } else if (email.empty()) {
        view->SetScenario(PinManagementScenario::EmailFirstTime);
    } else {
        view->SetEmailText(PinManagementScenario::PinEmailFirstTimeSuccess, email);
        view->SetScenario(PinManagementScenario::PinEmailFirstTimeSuccess);
    }
}

void PinManagement::FirstAddress(PinManagementScenario::Enum from) {
    const boost::shared_ptr<View::IPinManagement> view = GetView();
    if (!view) return;
    const std::wstring email = view->GetEmailValue(from);
    if (!ValidAddress(email)) {
        // The retry shows what was typed; a retry that is still not valid stays as it is.
        if (from == PinManagementScenario::EmailFirstTime) {
            view->SetEmailValue(PinManagementScenario::EmailFirstTimeFail, email);
            view->SetScenario(PinManagementScenario::EmailFirstTimeFail);
        }
        return;
    }
    if (from == PinManagementScenario::EmailFirstTimeFail) {
        view->SetScenario(PinManagementScenario::EmailFirstTime);
        view->SetEmailValue(PinManagementScenario::EmailFirstTime, email);
    }
    CallWithPin([this, email] { StoreFirstAddress(email); });
}

void PinManagement::ChangePin() {
    const boost::shared_ptr<View::IPinManagement> view = GetView();
    // The new PIN is read again when the change runs, after the PIN check.
    if (!view || !View::PinInputs::IsNewPin(view->GetPin(PinManagementScenario::PinChange))) return;
    if (!SameTwice(*view, PinManagementScenario::PinChange)) return;
    // The PIN is an administrator's to change, known or not: another user is not asked for it only to hear the
    // service's refusal after.
    if (!CallerIsAdministrator("CorvaneDesktop::Presenter::PinManagement::ChangePin")) {
        StoreNewPin();
        return;
    }
    CallWithPin([this] { StoreNewPin(); });
}

void PinManagement::ChangeAddress(PinManagementScenario::Enum from) {
    const boost::shared_ptr<View::IPinManagement> view = GetView();
    if (!view) return;
    const std::wstring email = view->GetEmailValue(from);
    if (!ValidAddress(email)) {
        if (from == PinManagementScenario::EmailChange) {
            view->SetEmailValue(PinManagementScenario::EmailChangeFail, email);
            view->SetScenario(PinManagementScenario::EmailChangeFail);
        }
        return;
    }
    const bool retry = from == PinManagementScenario::EmailChangeFail;
    if (retry) {
        view->SetScenario(PinManagementScenario::EmailChange);
        view->SetEmailValue(PinManagementScenario::EmailChange, email);
    }
    // From the retry the address goes through the service's own PIN lock. The address is an administrator's to
    // change, as the PIN is.
    if (!CallerIsAdministrator("CorvaneDesktop::Presenter::PinManagement::ChangeAddress")) {
        StoreNewAddress(email, retry);
        return;
    }
    CallWithPin([this, email, retry] { StoreNewAddress(email, retry); });
}

void PinManagement::ShowAppManagement() {
    const boost::shared_ptr<View::IFeatures> features = features_.lock();
    const boost::shared_ptr<View::IAppManagementCoordinator> coordinator = coordinator_.lock();
    if (!features || !coordinator) return;
    features->ShowAppManagement();
    coordinator->ShowAppManagement();
    CloseLightbox();
}

void PinManagement::StoreFirstAddress(const std::wstring& email) {
    const boost::shared_ptr<View::IPinManagement> view = GetView();
    if (!view) return;
    const bool stored = ContainProtectedChange(
        "CorvaneDesktop::Presenter::PinManagement::StoreFirstAddress",
        [&email] {
            if (const auto client = CorvaneCommon::PinCodeServer::Instance()->Client())
                client->RetrievalEmailWithoutPinRequest(email);
        },
        PinRefusalText());
    if (!stored) return;
    view->SetEmailText(PinManagementScenario::PinEmailFirstTimeSuccess, email);
    view->SetScenario(PinManagementScenario::PinEmailFirstTimeSuccess);
}

void PinManagement::StoreNewPin() {
    const char* const function = "CorvaneDesktop::Presenter::PinManagement::StoreNewPin";
    const boost::shared_ptr<View::IPinManagement> view = GetView();
    if (!view) return;
    const std::wstring pin = view->GetPin(PinManagementScenario::PinChange);
    if (!View::PinInputs::IsNewPin(pin)) return;
    // An administrator replaces the PIN outright and stays confirmed with the new one. Anyone else asks the
    // service through the lock's own setter, which the service refuses to a user who is no administrator (its
    // refusal is told in the page's words); a service that takes it queues it behind the lock.
    const bool administrator = CallerIsAdministrator(function);
    const bool stored = ContainProtectedChange(
        function,
        [&pin, administrator] {
            const auto client = CorvaneCommon::PinCodeServer::Instance()->Client();
            if (!client) return;
            if (administrator) {
                client->SetPinWithoutPinRequest(pin);
                client->ForcePinCode(pin);
            } else {
                client->CurrentPinCode(pin);
            }
        },
        PinRefusalText());
    if (!stored) return;
    // Another user's change waits behind the lock until the PIN is entered: its summary comes with the service's
    // report that the PIN changed.
    pinPending_ = !administrator;
    if (!administrator) return;
    view->SetScenario(PinManagementScenario::PinChangeSuccess);
}

// The address stays this light box's own, not the settings binding's: it is a form's text, checked and sent on
// Submit through a scenario of its own (first time, change, a failed store, the summary), through the lock or,
// for who confirmed the PIN, without it (RetrievalEmailWithoutPinRequest, the interface's own method beside the row),
// its refusal told in the lock's words; the binding shows and sends a number as the user picks it.
void PinManagement::StoreNewAddress(const std::wstring& email, bool throughLock) {
    const boost::shared_ptr<View::IPinManagement> view = GetView();
    if (!view) return;
    const bool stored = ContainProtectedChange(
        "CorvaneDesktop::Presenter::PinManagement::StoreNewAddress",
        [&email, throughLock] {
            const auto client = CorvaneCommon::PinCodeServer::Instance()->Client();
            if (!client) return;
            if (throughLock)
                client->RetrievalEmail(email);
            else
                client->RetrievalEmailWithoutPinRequest(email);
        },
        PinRefusalText());
    if (!stored) return;
    // Through the lock the change is queued: its summary waits for the service's report of the new address.
    if (throughLock) {
        addressPending_ = email;
        return;
    }
    addressPending_.reset();
    view->SetEmailText(PinManagementScenario::EmailChangeSuccess, email);
    view->SetScenario(PinManagementScenario::EmailChangeSuccess);
}

void PinManagement::CallWithPin(const boost::function<void()>& action) {
    CorvaneDesktop::Presenter::CallWithPin("CorvaneDesktop::Presenter::PinManagement::CallWithPin", application_,
                                           pinValidation_, action);
}

void PinManagement::SetupRequested() {
    CORVANE_LOG_FUNCTION(Component, SetupRequestedFunction, Logger::LevelInfo, L"PinCode setup requested");
    ContainRemoteFailure(SetupRequestedFunction, [this] {
        const boost::shared_ptr<View::IApplication> window = application_.lock();
        const boost::shared_ptr<View::IPinManagement> view = GetView();
        if (!window || !view) return;
        const auto client = CorvaneCommon::PinCodeServer::Instance()->Client();
        if (!client) return;
        if (client->PinSetupCompleted()) {
            CORVANE_LOG_FUNCTION(Component, SetupRequestedFunction, Logger::LevelInfo,
                                 L"Pincode setup is already completed");
            return;
        }
        // The one-time offer is an administrator's: another user's desktop taking it up would use it for good.
        if (!CallerIsAdministrator(SetupRequestedFunction)) {
            CORVANE_LOG_FUNCTION(Component, SetupRequestedFunction, Logger::LevelInfo,
                                 L"Pincode setup left to an administrator");
            return;
        }
        PinManagementScenario::Enum scenario = PinManagementScenario::PinFirstTime;
        if (client->PinCodeExists()) {
            CORVANE_LOG_FUNCTION(Component, SetupRequestedFunction, Logger::LevelInfo,
                                 L"PinCode setup scenario = PinMigration");
            scenario = PinManagementScenario::PinMigration;
        } else {
            CORVANE_LOG_FUNCTION(Component, SetupRequestedFunction, Logger::LevelInfo,
                                 L"PinCode setup scenario = PinFirstTime");
        }
        view->SetScenario(scenario);
        window->ShowPinManagement();
        // Offered once: completed whatever the user does next.
        client->PinSetupCompleted(true);
    });
}

void PinManagement::RequestPinCodeSetup() {
    ContainRemoteFailure(RequestSetupFunction, [] {
        const auto client = CorvaneCommon::PinCodeServer::Instance()->Client();
        if (!client) return;
        if (client->PinSetupCompleted()) {
            CORVANE_LOG_FUNCTION(Component, RequestSetupFunction, Logger::LevelInfo,
                                 L"Pincode setup is already completed");
            return;
        }
        CORVANE_LOG_FUNCTION(Component, RequestSetupFunction, Logger::LevelInfo, L"Pincode setup isn't completed");
        if (!CallerIsAdministrator(RequestSetupFunction)) return;
        client->RequestPinCodeSetup();
    });
}

void PinManagement::CloseLightbox() {
    ContainUserAction(CloseFunction, [] {
        // The light box goes when the service's ShowLightboxRequest comes back, here as in every other desktop.
        if (const auto client = CorvaneCommon::ApplicationServer::Instance()->Client())
            client->ShowLightbox(PinManagementLightBox, false);
    });
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
