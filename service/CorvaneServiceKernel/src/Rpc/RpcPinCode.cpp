#include "Rpc/RpcPinCode.h"

#include "Modules.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ProtectedChange.h"
#include "Rpc/SettingRelays.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcPinCodeImplData>;

namespace {
typedef RcfClient<IRpcPinCodeSignal> Client;
}

RpcPinCode::RpcPinCode() = default;

RpcPinCode::~RpcPinCode() = default;

boost::intrusive_ptr<CorvanePinCode::IDirector> RpcPinCode::PinCode() const {
    return modules ? modules->PinCode() : nullptr;
}

void RpcPinCode::AttachSignals() {
    const boost::intrusive_ptr<CorvanePinCode::IDirector> pinCode = PinCode();
    if (!pinCode) return;
    const boost::intrusive_ptr<CorvanePinCode::ISignals> signals = pinCode->Signals();
    if (!signals) return;
    using Detail::Relay;
    pinCodeRequested_ = signals->PinCodeRequested(Relay(*this, [](RpcPinCode& self) {
        self.Emit<IRpcPinCodeSignal::Method::PinCodeRequested>(
            [](Client& client) { client.PinCodeRequested(RCF::Oneway); });
    }));
    pinCodeEnterCanceled_ = signals->PinCodeEnterCanceled(Relay(*this, [](RpcPinCode& self) {
        self.Emit<IRpcPinCodeSignal::Method::PinCodeEnterCanceled>(
            [](Client& client) { client.PinCodeEnterCanceled(RCF::Oneway); });
    }));
    pinCodeEnterTimeout_ = signals->PinCodeEnterTimeout(Relay(*this, [](RpcPinCode& self) {
        self.Emit<IRpcPinCodeSignal::Method::PinCodeEnterTimeout>(
            [](Client& client) { client.PinCodeEnterTimeout(RCF::Oneway); });
    }));
    // The switch's and the address's changes, with the new value, to their callbacks (the table's Announce) in every
    // program: the address goes to the programs, which show it; it never reaches the log.
    Detail::RelaySettingChanges<CorvanePinCode::Setting::All>(*this, *signals, settingChanges_);
    // The module tells the change with an empty text: no program ever gets the PIN.
    securityPinChanged_ = signals->SecurityPinChanged(Relay(*this, [](RpcPinCode& self, const std::wstring&) {
        self.Emit<IRpcPinCodeSignal::Method::SecurityPinChanged>(
            [](Client& client) { client.SecurityPinChanged(RCF::Oneway, std::wstring()); });
    }));
    // A mail-out's answer carries who asked for that mail-out: a request refused as busy meanwhile changes nothing.
    pinCodeSendSucceeded_ = signals->PinCodeSendSucceeded(Relay(*this, [](RpcPinCode& self, std::uint32_t uid) {
        self.Emit<Signal::Method::PinCodeSendSucceeded>(
            CorvaneCommon::Recipients::User(uid), [](Client& client) { client.PinCodeSendSucceeded(RCF::Oneway); });
    }));
    pinCodeSendFailed_ = signals->PinCodeSendFailed(Relay(*this, [](RpcPinCode& self, std::uint32_t uid) {
        self.Emit<Signal::Method::PinCodeSendFailed>(CorvaneCommon::Recipients::User(uid),
                                                     [](Client& client) { client.PinCodeSendFailed(RCF::Oneway); });
    }));
    // A change that did not take effect is told to the programs of the user who asked for it, who was answered
    // when it was queued.
    actionFailed_ = signals->ActionFailed(
        Relay(*this, [](RpcPinCode& self, std::uint32_t uid, const std::wstring& what, const std::wstring& reason) {
            self.Emit<Signal::Method::ProtectedChangeFailed>(
                CorvaneCommon::Recipients::User(uid),
                [&what, &reason](Client& client) { client.ProtectedChangeFailed(RCF::Oneway, what, reason); });
        }));
    pinCodeConfirmed_ = signals->PinCodeConfirmed(Relay(*this, [](RpcPinCode& self, bool confirmed) {
        self.Emit<IRpcPinCodeSignal::Method::PinCodeConfirmed>(
            [confirmed](Client& client) { client.PinCodeConfirmed(RCF::Oneway, confirmed); });
    }));
    // The offer goes to the programs of the users it carries, who asked for it; the one the kernel asks for itself
    // (after a reset) carries every program.
    pinCodeSetupRequested_ =
        signals->PinCodeSetupRequested(Relay(*this, [](RpcPinCode& self, const CorvaneCommon::Recipients& recipients) {
            self.Emit<IRpcPinCodeSignal::Method::PinCodeSetupRequested>(
                recipients, [](Client& client) { client.PinCodeSetupRequested(RCF::Oneway); });
        }));
}

boost::intrusive_ptr<CorvanePinCode::IOptions> RpcPinCode::Options() const {
    const boost::intrusive_ptr<CorvanePinCode::IDirector> pinCode = PinCode();
    return pinCode ? pinCode->Options() : nullptr;
}

bool RpcPinCode::Initialized() { return !!PinCode(); }

void RpcPinCode::EnterPinCode(const std::wstring& pin) {
    if (const auto pinCode = PinCode()) pinCode->EnterPinFor(Detail::RequesterUid(), pin);
}

void RpcPinCode::ForcePinCode(const std::wstring& pin) {
    if (const auto pinCode = PinCode()) pinCode->ForcePinFor(Detail::RequesterUid(), pin);
}

void RpcPinCode::ResetEnteredPin() {
    if (const auto pinCode = PinCode()) pinCode->ResetEnteredPinFor(Detail::RequesterUid());
}

// An answer to the prompt is its user's: it ends that user's waiting changes, not another's whose PIN is still being
// asked for (an administrator's answer ends every user's).
void RpcPinCode::Cancel() {
    const Detail::CallerIdentity caller = Detail::CurrentCaller();
    if (const auto pinCode = PinCode()) pinCode->CancelFor(caller.uid, Detail::IsAdministrator(caller));
}

void RpcPinCode::Reject() {
    const Detail::CallerIdentity caller = Detail::CurrentCaller();
    if (const auto pinCode = PinCode()) pinCode->RejectFor(caller.uid, Detail::IsAdministrator(caller));
}

void RpcPinCode::EnableWithoutPinRequest(bool enable) {
    if (const auto options = Options()) options->Enable(enable);
}

void RpcPinCode::RetrievalEmailWithoutPinRequest(const std::wstring& address) {
    if (const auto options = Options()) options->RetrievalEmail(address);
}

void RpcPinCode::SetPinWithoutPinRequest(const std::wstring& pin) {
    if (const auto options = Options()) options->SetPin(pin);
}

void RpcPinCode::CurrentPinCode(const std::wstring& pin) {
    if (const auto options = Options()) options->SetPin(pin);
}

// The stored form cannot give the PIN back, and no program needs it: PinCodeExists tells whether one is set.
std::wstring RpcPinCode::CurrentPinCode() { return std::wstring(); }

bool RpcPinCode::PinCodeConfirmed() {
    const auto pinCode = PinCode();
    return pinCode && pinCode->PinConfirmedFor(Detail::RequesterUid());
}

bool RpcPinCode::PinCodeExists() {
    const auto pinCode = PinCode();
    const auto options = pinCode ? pinCode->Options() : nullptr;
    return options && options->PinCodeExists();
}

void RpcPinCode::SendPinCode(const std::string& pin, const std::wstring& email, const std::wstring& language,
                             std::int32_t product) {
    if (const auto pinCode = PinCode()) pinCode->SendPinFor(Detail::RequesterUid(), pin, email, language, product);
}

void RpcPinCode::RequestPinCodeSetup() {
    if (const auto pinCode = PinCode()) pinCode->RequestPinCodeSetupFor(Detail::RequesterUid());
}

std::uint32_t RpcPinCode::LockOutSeconds() {
    const auto pinCode = PinCode();
    return pinCode ? pinCode->LockOutSecondsFor(Detail::RequesterUid()) : 0;
}

}  // namespace CorvaneServiceKernel
