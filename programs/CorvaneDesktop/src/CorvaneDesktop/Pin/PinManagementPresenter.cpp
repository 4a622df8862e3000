#include "CorvaneDesktop/Pin/PinManagementPresenter.h"

#include "CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneCommon/Detail/EmailValidator.h"
#include "CorvaneCommon/Detail/PinCodeServerImpl.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Pin/PinInputs.h"
#include "CorvaneDesktop/Shell/PinRoad.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "Logger/Log.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool registered = (PinManagement::Register(), true);

typedef View::IPinManagement::Scenario Scenario;
typedef View::IPinManagement Page;

const char* const Clicked = "CorvaneDesktop::Presenter::PinManagement::AttachEvents";
const char* const SetupRequestedFunction = "CorvaneDesktop::Presenter::PinManagement::AttachEvents::SetupRequested";
const char* const RequestSetupFunction = "CorvaneDesktop::Presenter::PinManagement::RequestPinCodeSetup";
const char* const CloseFunction = "CorvaneDesktop::Presenter::PinManagement::CloseLightbox";

// The desktop's number of the PIN management light box in ShowLightbox (the service relays it unread).
const CorvaneServiceKernel::Lightbox::Enum PinManagementLightBox = static_cast<CorvaneServiceKernel::Lightbox::Enum>(1);

bool ValidAddress(const std::wstring& email) {
    return CorvaneCommon::Detail::EmailValidator<CorvaneCommon::EmailValidatorTag>::Valid(email);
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
        return Guard(Contained(Clicked, handler));
    };
    keep(view->ConnectClick(Page::PinFirstTimeSubmitClicked, contained([this] { FirstPin(); })));
    keep(view->ConnectClick(Page::EmailFirstTimeSubmitClicked,
                            contained([this] { FirstAddress(Scenario::EmailFirstTime); })));
    keep(view->ConnectClick(Page::EmailFirstTimeFailSubmitClicked,
                            contained([this] { FirstAddress(Scenario::EmailFirstTimeFail); })));
    keep(view->ConnectClick(Page::PinChangeSubmitClicked, contained([this] { ChangePin(); })));
    keep(view->ConnectClick(Page::EmailChangeSubmitClicked,
                            contained([this] { ChangeAddress(Scenario::EmailChange); })));
    keep(view->ConnectClick(Page::EmailChangeFailSubmitClicked,
                            contained([this] { ChangeAddress(Scenario::EmailChangeFail); })));
    keep(view->ConnectClick(Page::AppManagementLinkClicked, contained([this] { ShowAppManagement(); })));
    for (const Page::Click click :
         {Page::PinFirstTimeCancelClicked, Page::EmailFirstTimeCancelClicked, Page::EmailFirstTimeFailCancelClicked,
          Page::PinEmailFirstTimeSuccessCloseClicked, Page::PinChangeCloseClicked, Page::PinChangeSuccessCloseClicked,
          Page::EmailChangeCancelClicked, Page::EmailChangeFailCancelClicked, Page::EmailChangeSuccessCloseClicked,
          Page::CloseClicked})
        keep(view->ConnectClick(click, Guard([] { CloseLightbox(); })));

    const auto application = CorvaneCommon::ApplicationServer::Instance();
    keep(application->OnStarted(Guard([] { RequestPinCodeSetup(); })));
    // The light box goes in every desktop: the typed PIN goes with it.
    keep(application->CallBack()->ConnectShowLightboxRequest(
        Guard([this](CorvaneServiceKernel::Lightbox::Enum lightBox, bool) {
            if (lightBox != PinManagementLightBox) return;
            firstPin_.clear();
            if (const boost::shared_ptr<View::IPinManagement> live = GetView()) live->ClearSummaries();
        })));
    if (const auto callBack = CorvaneCommon::PinCodeServer::Instance()->CallBack())
        keep(callBack->ConnectPinCodeSetupRequested(Guard([this] { SetupRequested(); })));
}

void PinManagement::FirstPin() {
    const boost::shared_ptr<View::IPinManagement> view = GetView();
    const auto client = CorvaneCommon::PinCodeServer::Instance()->Client();
    if (!view || !client) return;
    const std::wstring pin = view->GetPin(Scenario::PinFirstTime);
    // An empty PIN would be taken as none and the lock switched on over nothing.
    if (!View::PinInputs::IsNewPin(pin)) return;
    const std::wstring email = client->RetrievalEmail();
    client->SetPinWithoutPinRequest(pin);
    client->ForcePinCode(pin);
    if (email.empty()) {
        firstPin_ = pin;
        view->SetScenario(Scenario::EmailFirstTime);
    } else {
        view->SetPin(Scenario::PinEmailFirstTimeSuccess, pin);
        view->SetEmailText(Scenario::PinEmailFirstTimeSuccess, email);
        view->SetScenario(Scenario::PinEmailFirstTimeSuccess);
    }
    client->EnableWithoutPinRequest(true);
}

void PinManagement::FirstAddress(Scenario::Enum from) {
    const boost::shared_ptr<View::IPinManagement> view = GetView();
    if (!view) return;
    const std::wstring email = view->GetEmailValue(from);
    if (!ValidAddress(email)) {
        // The retry shows what was typed; a retry that is still not valid stays as it is.
        if (from == Scenario::EmailFirstTime) {
            view->SetEmailValue(Scenario::EmailFirstTimeFail, email);
            view->SetScenario(Scenario::EmailFirstTimeFail);
        }
        return;
    }
    if (from == Scenario::EmailFirstTimeFail) {
        view->SetScenario(Scenario::EmailFirstTime);
        view->SetEmailValue(Scenario::EmailFirstTime, email);
    }
    CallWithPin([this, email] { StoreFirstAddress(email); });
}

void PinManagement::ChangePin() {
    const boost::shared_ptr<View::IPinManagement> view = GetView();
    // The new PIN is read again when the change runs, after the PIN check.
    if (!view || !View::PinInputs::IsNewPin(view->GetPin(Scenario::PinChange))) return;
    CallWithPin([this] { StoreNewPin(); });
}

void PinManagement::ChangeAddress(Scenario::Enum from) {
    const boost::shared_ptr<View::IPinManagement> view = GetView();
    if (!view) return;
    const std::wstring email = view->GetEmailValue(from);
    if (!ValidAddress(email)) {
        if (from == Scenario::EmailChange) {
            view->SetEmailValue(Scenario::EmailChangeFail, email);
            view->SetScenario(Scenario::EmailChangeFail);
        }
        return;
    }
    const bool retry = from == Scenario::EmailChangeFail;
    if (retry) {
        view->SetScenario(Scenario::EmailChange);
        view->SetEmailValue(Scenario::EmailChange, email);
    }
    // From the retry the address goes through the service's own PIN lock.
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
    ContainRemoteFailure("CorvaneDesktop::Presenter::PinManagement::StoreFirstAddress", [this, &email] {
        const boost::shared_ptr<View::IPinManagement> view = GetView();
        if (!view) return;
        if (const auto client = CorvaneCommon::PinCodeServer::Instance()->Client())
            client->RetrievalEmailWithoutPinRequest(email);
        // The service never gives the PIN back: the summary shows the one typed in this set-up, if any.
        std::wstring pin;
        pin.swap(firstPin_);
        view->SetEmailText(Scenario::PinEmailFirstTimeSuccess, email);
        view->SetPin(Scenario::PinEmailFirstTimeSuccess, pin);
        view->SetScenario(Scenario::PinEmailFirstTimeSuccess);
    });
}

void PinManagement::StoreNewPin() {
    ContainRemoteFailure("CorvaneDesktop::Presenter::PinManagement::StoreNewPin", [this] {
        const boost::shared_ptr<View::IPinManagement> view = GetView();
        if (!view) return;
        const std::wstring pin = view->GetPin(Scenario::PinChange);
        if (!View::PinInputs::IsNewPin(pin)) return;
        if (const auto client = CorvaneCommon::PinCodeServer::Instance()->Client()) {
            client->SetPinWithoutPinRequest(pin);
            client->ForcePinCode(pin);
        }
        view->SetPin(Scenario::PinChangeSuccess, pin);
        view->SetScenario(Scenario::PinChangeSuccess);
    });
}

void PinManagement::StoreNewAddress(const std::wstring& email, bool throughLock) {
    ContainRemoteFailure("CorvaneDesktop::Presenter::PinManagement::StoreNewAddress", [this, &email, throughLock] {
        const boost::shared_ptr<View::IPinManagement> view = GetView();
        if (!view) return;
        if (const auto client = CorvaneCommon::PinCodeServer::Instance()->Client()) {
            if (throughLock)
                client->RetrievalEmail(email);
            else
                client->RetrievalEmailWithoutPinRequest(email);
        }
        view->SetEmailText(Scenario::EmailChangeSuccess, email);
        view->SetScenario(Scenario::EmailChangeSuccess);
    });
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
        Scenario::Enum scenario = Scenario::PinFirstTime;
        if (client->PinCodeExists()) {
            CORVANE_LOG_FUNCTION(Component, SetupRequestedFunction, Logger::LevelInfo,
                                 L"PinCode setup scenario = PinMigration");
            scenario = Scenario::PinMigration;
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
        client->RequestPinCodeSetup();
    });
}

void PinManagement::CloseLightbox() {
    ContainRemoteFailure(CloseFunction, [] {
        // The light box goes when the service's ShowLightboxRequest comes back, here as in every other desktop.
        if (const auto client = CorvaneCommon::ApplicationServer::Instance()->Client())
            client->ShowLightbox(PinManagementLightBox, false);
    });
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
