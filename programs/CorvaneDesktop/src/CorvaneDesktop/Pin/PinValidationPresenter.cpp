#include "CorvaneDesktop/Pin/PinValidationPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Pin/PinMailService.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Localization/ILocale.h"
#include "Logger/Log.h"
#include "PlatformHelpers/SystemHelper/Computer.h"
#include "PlatformSoap/Soap.h"
#include "StringHelper/StringHelper.h"

#include <cstdint>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool PinValidationPresenterRegistered = (PinValidation::Register(), true);

typedef View::IPinValidation::ValidationScenario ValidationScenario;
typedef View::IPinValidation::InputScenario InputScenario;

const char* const Attached = "CorvaneDesktop::Presenter::PinValidation::AttachEvents";
const char* const SubmitFunction = "CorvaneDesktop::Presenter::PinValidation::SubmitPin";
const char* const ResendFunction = "CorvaneDesktop::Presenter::PinValidation::ResendPin";
const char* const CancelFunction = "CorvaneDesktop::Presenter::PinValidation::CancelPinCodeInput";
const char* const ForgotKeyFunction = "CorvaneDesktop::Presenter::PinValidation::UpdateForgotKey";
const char* const LockOutFunction = "CorvaneDesktop::Presenter::PinValidation::ShowInvalidPin";

#ifndef CORVANE_PRODUCT_EDITION
#define CORVANE_PRODUCT_EDITION 2
#endif

}  // namespace

void PinValidation::Register() {
    Presenter::Register(L"PinValidation");
    RegisterHook<View::IApplication>(L"Application", &PinValidation::OnApplication);
}

std::wstring PinValidation::ReachabilityAddress() {
    return StringHelper::ToWide(Platform::Soap::ReadSettings("parental_control").endpoint);
}

void PinValidation::AttachEvents(const boost::shared_ptr<View::IPinValidation>& view) {
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    // Each handler that calls the service ends its own step on a failure, logged, and leaves the prompt usable.
    const auto contained = [this](const char* function, const boost::function<void()>& handler) {
        return Guard(Contained(function, handler));
    };
    const auto submit = [this](InputScenario::Enum screen) {
        return [this, screen] {
            if (const boost::shared_ptr<View::IPinValidation> live = GetView()) SubmitPin(live, live->GetPin(screen));
        };
    };

    keep(view->ConnectEnterPinSubmit(contained(SubmitFunction, submit(InputScenario::EnterPin))));
    keep(view->ConnectEnterPinForgotKey(contained(ResendFunction, [this] { ResendPin(); })));
    keep(view->ConnectEnterPinClose(contained(CancelFunction, [this] { CancelPinCodeInput(); })));
    keep(view->ConnectInvalidPinSubmit(contained(SubmitFunction, submit(InputScenario::InvalidPin))));
    keep(view->ConnectInvalidPinForgotKey(contained(ResendFunction, [this] { ResendPin(); })));
    keep(view->ConnectInvalidPinClose(contained(CancelFunction, [this] { CancelPinCodeInput(); })));
    keep(view->ConnectPinSendingSuccessClose(Guard([this] { ClosePinValidation(); })));

    const auto application = CorvaneCommon::ApplicationServer::Instance();
    keep(application->OnStarted(contained(ForgotKeyFunction, [this] { UpdateForgotKey(); })));
    // A lock-out told counts down while it shows, and says when it is over.
    keep(application->OnTick(contained(LockOutFunction, [this] { CountLockOutDown(); })));
    keep(application->OnDisconnected(Guard([this] {
        CORVANE_LOG_FUNCTION(Component, Attached, Logger::LevelInfo, L"Reset validation scenario");
        ResetValidationScenario();
    })));

    const auto callBack = CorvaneCommon::PinCodeServer::Instance()->CallBack();
    if (!callBack) return;
    // Neither the new PIN (always empty) nor the address is the prompt's business: only whether both exist.
    const auto forgotKey = Guard(Contained(ForgotKeyFunction, [this](const std::wstring&) { UpdateForgotKey(); }));
    keep(callBack->ConnectSecurityPinChanged(forgotKey));
    keep(callBack->ConnectRetrievalEmailChanged(forgotKey));
    keep(callBack->ConnectPinCodeRequested(Guard([this] { ShowPinCodeInput(InputScenario::EnterPin); })));
    const auto over = Guard([this] {
        ResetValidationScenario();
        ClosePinValidation();
    });
    // The service's answer to every program's mail-out reaches every program: only the one that asked tells it.
    keep(callBack->ConnectPinCodeSendSucceeded(Guard([this] { mailAsked_ = false; })));
    keep(callBack->ConnectPinCodeSendFailed(Guard([this] {
        if (!mailAsked_) return;
        mailAsked_ = false;
        TellFailure(Translate("No new PIN was sent: the mail service did not take it. Try again later."));
    })));
    // A change of this user's that the service let through and could not make (a full disk, a module that did not
    // answer in time) was answered when it was asked for: this is where the user hears it was not made.
    keep(callBack->ConnectProtectedChangeFailed(Guard([this](const std::wstring&, const std::wstring& reason) {
        CORVANE_LOG_FUNCTION(Component, Attached, Logger::LevelWarning, L"A change was not made: " << reason);
        TellFailure(FailedChangeText(reason));
    })));
    keep(callBack->ConnectPinCodeEnterCanceled(over));
    keep(callBack->ConnectPinCodeEnterTimeout(over));
    keep(callBack->ConnectPinCodeConfirmed(Guard([this](bool confirmed) {
        CORVANE_LOG_FUNCTION(Component, Attached, Logger::LevelInfo,
                             L"Pin code is " << (confirmed ? L"confirmed" : L"not confirmed"));
        if (!confirmed) {
            ShowPinCodeInput(InputScenario::InvalidPin);
            return;
        }
        ResetValidationScenario();
        ClosePinValidation();
    })));
}

void PinValidation::SubmitPin(const boost::shared_ptr<View::IPinValidation>& view, const std::wstring& pin) {
    const auto client = CorvaneCommon::PinCodeServer::Instance()->Client();
    if (!view || !client) return;
    const ValidationScenario::Enum scenario = view->GetValidationScenario();
    CORVANE_LOG_FUNCTION(Component, SubmitFunction, Logger::LevelInfo,
                         L"Submit pin code. Validation scenario = " << ValidationScenario::ToString(scenario));
    // The service checks an entry unless this user's entries are refused already: only then was a PIN refused
    // unchecked. The answer alone cannot tell the PIN that began a lock-out from one refused during it.
    entryChecked_ = LockOutSeconds() == 0;
    bool confirmed = false;
    switch (scenario) {
        case ValidationScenario::Desktop:
            client->ForcePinCode(pin);
            // A lock that is off takes any PIN.
            confirmed = !client->Enabled() || client->PinCodeConfirmed();
            break;
        case ValidationScenario::DesktopPinManagement:
            client->ForcePinCode(pin);
            confirmed = client->PinCodeConfirmed();
            break;
        case ValidationScenario::Service:
            client->EnterPinCode(pin);
            // The service answers later with PinCodeConfirmed.
            ResetValidationScenario();
            ClosePinValidation();
            return;
        default:
            CORVANE_LOG_FUNCTION(Component, SubmitFunction, Logger::LevelError,
                                 L"Unknown validation scenario = " << static_cast<std::int32_t>(scenario));
            ClosePinValidation();
            return;
    }
    if (!confirmed) {
        CORVANE_LOG_FUNCTION(Component, SubmitFunction, Logger::LevelInfo, L"Pin code is not confirmed");
        ShowInvalidPin(*view);
        return;
    }
    CORVANE_LOG_FUNCTION(Component, SubmitFunction, Logger::LevelInfo, L"Pin code is confirmed");
    // The action's own failure is its line alone: the PIN was confirmed, so the prompt goes all the same.
    ContainRemoteFailure(SubmitFunction, [&] { view->Execute(); });
    ResetValidationScenario();
    ClosePinValidation();
}

void PinValidation::ResendPin() {
    const boost::shared_ptr<View::IPinValidation> view = GetView();
    const auto client = CorvaneCommon::PinCodeServer::Instance()->Client();
    if (!view || !client) return;
    const ValidationScenario::Enum scenario = view->GetValidationScenario();
    CORVANE_LOG_FUNCTION(Component, ResendFunction, Logger::LevelInfo,
                         L"Resend pin code. Validation scenario = " << static_cast<std::int32_t>(scenario));
    if (scenario == ValidationScenario::Service) client->Reject();
    ResetValidationScenario();
    const std::wstring email = client->RetrievalEmail();
    // Whatever comes of the mail, the change that asked for the PIN is not made: the user makes it again with the
    // new PIN, and every way out of here says so.
    const std::wstring notMade = Translate("The change you asked for was not made.");
    const bool canMail = ForgottenPinMailSetUp();
    if (!canMail || !SystemHelper::Computer::IsInternetConnected(ReachabilityAddress())) {
        ClosePinValidation();
        TellFailure((canMail ? Translate("No new PIN was sent: this computer could not reach the internet.")
                             : Translate("No new PIN can be sent: no mail service for forgotten PINs is set up on "
                                         "this computer.")) +
                    L" " + notMade);
        return;
    }
    std::wstring language = L"en";
    if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
        if (const boost::intrusive_ptr<Localization::ILocale> locale = director->CurrentLocale())
            language = StringHelper::ToWide(locale->Code());
    // The service mails a recovery PIN of its own to the stored address; the PIN and the address sent are not read.
    client->SendPinCode(std::string(), email, language, CORVANE_PRODUCT_EDITION);
    mailAsked_ = true;
    view->SetEmailText(InputScenario::PinSendingSuccess, email);
    view->SetInputScenario(InputScenario::PinSendingSuccess);
}

void PinValidation::CancelPinCodeInput() {
    const boost::shared_ptr<View::IPinValidation> view = GetView();
    if (!view) return;
    const ValidationScenario::Enum scenario = view->GetValidationScenario();
    CORVANE_LOG_FUNCTION(Component, CancelFunction, Logger::LevelInfo,
                         L"Cancel pin code input. ValidationScenario = " << ValidationScenario::ToString(scenario));
    const auto client = CorvaneCommon::PinCodeServer::Instance()->Client();
    switch (scenario) {
        case ValidationScenario::Service:
            // The prompt stays until the service answers with PinCodeEnterCanceled.
            if (client) client->Cancel();
            return;
        case ValidationScenario::Desktop:
        case ValidationScenario::DesktopPinManagement:
            if (client) client->ResetEnteredPin();
            ResetValidationScenario();
            ClosePinValidation();
            return;
        default:
            CORVANE_LOG_FUNCTION(Component, CancelFunction, Logger::LevelError,
                                 L"Unknown validation scenario = " << static_cast<std::int32_t>(scenario));
            ClosePinValidation();
            return;
    }
}

void PinValidation::ShowPinCodeInput(InputScenario::Enum scenario) {
    const char* const function = "CorvaneDesktop::Presenter::PinValidation::ShowPinCodeInput";
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo,
                         L"Show pin code request InputScenario = " << static_cast<std::int32_t>(scenario)
                                                                   << L" ValidationScenario = " << L"Service");
    const boost::shared_ptr<View::IPinValidation> view = GetView();
    const boost::shared_ptr<View::IApplication> window = application_.lock();
    if (!view || !window) return;
    const ValidationScenario::Enum current = view->GetValidationScenario();
    if (current != ValidationScenario::None)
        CORVANE_LOG_FUNCTION(
            Component, function, Logger::LevelInfo,
            L"Pin validation scenario has been already set to " << ValidationScenario::ToString(current));
    view->SetValidationScenario(ValidationScenario::Service);
    if (scenario == InputScenario::InvalidPin)
        ShowInvalidPin(*view);
    else
        view->SetInputScenario(scenario);
    window->ShowPinValidation();
}

std::uint32_t PinValidation::LockOutSeconds() {
    std::uint32_t lockOut = 0;
    ContainRemoteFailure(LockOutFunction, [&lockOut] {
        if (const auto client = CorvaneCommon::PinCodeServer::Instance()->Client()) lockOut = client->LockOutSeconds();
    });
    return lockOut;
}

void PinValidation::ShowInvalidPin(View::IPinValidation& view) {
    // The service refuses entries unchecked for a while after too many wrong ones, and answers them as it answers a
    // wrong PIN: only its lock-out tells the two apart. A service that cannot tell leaves the wrong-PIN words. An
    // answer to an entry this program did not send is not known to have been checked.
    const std::uint32_t lockOut = LockOutSeconds();
    lockOutChecked_ = entryChecked_.value_or(false);
    entryChecked_.reset();
    lockOutShown_ = lockOut != 0;
    view.ShowLockOut(lockOut, lockOutChecked_);
    view.SetInputScenario(InputScenario::InvalidPin);
}

void PinValidation::CountLockOutDown() {
    if (!lockOutShown_) return;
    const boost::shared_ptr<View::IPinValidation> view = GetView();
    if (!view) return;
    const std::uint32_t lockOut = LockOutSeconds();
    if (lockOut != 0) {
        view->ShowLockOut(lockOut, lockOutChecked_);
        return;
    }
    lockOutShown_ = false;
    view->ShowLockOutOver();
}

void PinValidation::ClosePinValidation() {
    lockOutShown_ = false;
    if (const boost::shared_ptr<View::IApplication> window = application_.lock()) window->HidePinValidation();
}

void PinValidation::ResetValidationScenario() {
    if (const boost::shared_ptr<View::IPinValidation> view = GetView())
        view->SetValidationScenario(ValidationScenario::None);
}

void PinValidation::UpdateForgotKey() {
    const boost::shared_ptr<View::IPinValidation> view = GetView();
    if (!view) return;
    bool offered = false;
    // The PIN is never given back: whether one exists is asked as such.
    if (const auto client = CorvaneCommon::PinCodeServer::Instance()->Client())
        offered = client->PinCodeExists() && !client->RetrievalEmail().empty();
    view->ShowForgotKey(offered);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
