#pragma once

#include "CorvanePinCode/IDirector.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcPinCodeImplData>;

// The server object of IRpcPinCode: the PIN lock itself, for the programs' PIN prompt, set-up and management
// pages. Entries, confirmations and sessions are the calling program's user's (its connection's peer
// credentials); the three guarded setters queue their change behind that user's PIN session; the setters
// "without PIN request" and the set-up flag setter apply at once only while no PIN is stored or the caller
// holds a confirmed session (the rows' PinConfirmed, which the guard checks), and otherwise refuse the call with
// error 13. The PIN and the recovery address are an administrator's to change, the PIN known or not. The stored PIN
// never leaves the module. The module's signals go to every recorded program, but for the answers to users'
// requests (a mail-out's result, a change that failed, the set-up offer), which carry their users from the module
// and go to those users' programs only.
//
// Threads: the methods run on the interface server's threads, the queued changes on the PIN lock's action
// worker, the relays on whichever thread raised the module's signal. AttachSignals runs once, before the object
// serves.
class RpcPinCode final : public Detail::SignalsEmiterImpl<RpcPinCodeImplData>,
                         public RpcPinCodeImplData,
                         public boost::enable_shared_from_this<RpcPinCode> {
  public:
    RpcPinCode();
    ~RpcPinCode();

    // Connects the module's signals to the callbacks; nothing without the module.
    void AttachSignals();

    bool Initialized();
    void EnterPinCode(const std::wstring& pin);
    void ForcePinCode(const std::wstring& pin);
    void ResetEnteredPin();
    void Cancel();
    // The lock's settings' setters and getters, made from the module's table (CorvanePinCode/Settings.h) over
    // ReadSetting and WriteSetting. Switching the lock off lowers every protection it guards, so knowing the PIN is
    // not enough; the address a recovery PIN goes to, and the PIN, are the lock itself: whoever sets them holds every
    // setting the lock guards, so they are an administrator's, the PIN known or not (the rows).
    CORVANE_PINCODE_SETTINGS(CORVANE_SETTING_BODIES, _)
    void EnableWithoutPinRequest(bool enable);
    void RetrievalEmailWithoutPinRequest(const std::wstring& address);
    void SetPinWithoutPinRequest(const std::wstring& pin);
    void CurrentPinCode(const std::wstring& pin);
    std::wstring CurrentPinCode();
    bool PinCodeConfirmed();
    bool PinCodeExists();
    void Reject();
    void SendPinCode(const std::string& pin, const std::wstring& email, const std::wstring& language,
                     std::int32_t product);
    void RequestPinCodeSetup();
    std::uint32_t LockOutSeconds();

  private:
    boost::intrusive_ptr<CorvanePinCode::IDirector> PinCode() const;
    // The module's options; empty without the module.
    boost::intrusive_ptr<CorvanePinCode::IOptions> Options() const;
    // The settings' reads through the module's options; a change without them does nothing, as every change of the
    // lock does without the module.
    CORVANE_SETTINGS_THROUGH(Options(), nullptr)

    boost::signals2::scoped_connection pinCodeRequested_;
    boost::signals2::scoped_connection pinCodeEnterCanceled_;
    boost::signals2::scoped_connection pinCodeEnterTimeout_;
    boost::signals2::scoped_connection pinCodeConfirmed_;
    boost::signals2::scoped_connection pinCodeSendSucceeded_;
    boost::signals2::scoped_connection pinCodeSendFailed_;
    // One a setting of the table that is told, in row order: each carries its new value on to its callback.
    std::vector<boost::signals2::scoped_connection> settingChanges_;
    boost::signals2::scoped_connection securityPinChanged_;
    boost::signals2::scoped_connection pinCodeSetupRequested_;
    boost::signals2::scoped_connection actionFailed_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(PinCode)
