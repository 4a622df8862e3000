#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvanePinCode/IOptions.h"
#include "CorvanePinCode/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <string>

namespace CorvanePinCode {

// The settings lock of the service. A protected change is queued as an action and runs on the lock's action
// worker once the lock lets it through: at once while no PIN is stored or the lock is off, otherwise only for a
// user who holds a confirmed PIN session (120 s from the last confirmation or batch). A PIN session belongs to
// the user who entered the PIN.
//
// The operations without a user id act for the service's own user; the kernel passes the calling program's user
// id with the `...For` forms.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<IOptions> Options() = 0;
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    // Queues a protected change of the service's own user and returns at once. The queue holds at most 100
    // actions of each user; one more, or one queued after Stop, is dropped (logged). The worker catches what an
    // action throws and goes on.
    virtual void Execute(const boost::function<void()>& action) = 0;
    virtual void EnterPin(const std::wstring& pin) = 0;
    // As EnterPin, without waking a prompt: the PIN counts at the next check.
    virtual void ForcePin(const std::wstring& pin) = 0;
    // Ends every PIN session.
    virtual void ResetEnteredPin() = 0;
    // Restarts the 120 s of every open PIN session.
    virtual void ResetTimer() = 0;
    // Cancel and Reject end every waiting change (the service's own answer); Cancel tells the programs the entry
    // was cancelled.
    virtual void Cancel() = 0;
    virtual bool PinConfirmed() = 0;
    virtual void Reject() = 0;
    // Mails a fresh recovery PIN to the stored retrieval address; the PIN and the address given are not used.
    // The result comes as PinCodeSendSucceeded or PinCodeSendFailed, for the service's own user.
    virtual void SendPin(const std::string& pin, const std::wstring& email, const std::wstring& language,
                         std::int32_t product) = 0;
    // Asks every program to run the PIN set-up, SetupDelay later: the service's own request (after a reset).
    virtual void RequestPinCodeSetup() = 0;
    // Clears the PIN, the address and the set-up flag and switches the lock off.
    virtual void Reset() = 0;
    // Stop asks the workers to end and returns at once (an open prompt ends as rejected); Join waits for them.
    virtual void Stop() = 0;
    virtual void Join() = 0;

    // A change a program of user `uid` asked for, `what` naming it (the method). A change of the lock's own settings
    // (`lockSetting`) needs that user's confirmed session whenever a PIN is stored, even while the lock is off.
    // False, and nothing queued (logged), when that user already has 100 actions queued or the lock stops: the
    // caller must say so to whoever asked, never report the change as made. A change that throws, is still running
    // after 30 s, or is dropped because earlier ones are, raises ActionFailed for `uid` with `what` and the reason.
    virtual bool ExecuteFor(std::uint32_t uid, bool lockSetting, const std::wstring& what,
                            const boost::function<void()>& action) = 0;
    // The answer of user `uid` to the prompt: its own waiting changes end (every user's when `everyone`, an
    // administrator's answer), and the prompt with them once no change waits; another user's changes stay queued
    // for that user's PIN. Cancel tells the programs the entry was cancelled (PinCodeEnterCanceled), Reject does not.
    virtual void CancelFor(std::uint32_t uid, bool everyone) = 0;
    virtual void RejectFor(std::uint32_t uid, bool everyone) = 0;
    // A PIN typed by user `uid`: checked at once and not kept; a right one opens that user's session. After five
    // wrong entries in a row a user's entries are refused for 30 s, doubling up to an hour.
    virtual void EnterPinFor(std::uint32_t uid, const std::wstring& pin) = 0;
    virtual void ForcePinFor(std::uint32_t uid, const std::wstring& pin) = 0;
    virtual void ResetEnteredPinFor(std::uint32_t uid) = 0;
    // Whether user `uid` may change the lock now: no PIN is stored, or the user holds a confirmed session.
    virtual bool PinConfirmedFor(std::uint32_t uid) = 0;
    // How many seconds user `uid`'s entries are still refused unchecked after too many wrong ones (rounded up); 0
    // while that user's entries are checked. Last, so the table of the operations above is unchanged.
    virtual std::uint32_t LockOutSecondsFor(std::uint32_t uid) = 0;
    // A set-up offer for the programs of user `uid`, SetupDelay after the request. Requests that come while an offer
    // is being waited for collapse: one of a user that offer is for already is part of it; any other gets one more
    // offer, SetupDelay after that one. Each offer carries the users it is for, never more.
    virtual void RequestPinCodeSetupFor(std::uint32_t uid) = 0;
    // As SendPin, for user `uid`: the answer carries that user, whoever asks in the meantime (a request made while a
    // mail-out is under way is refused as busy and hears nothing).
    virtual void SendPinFor(std::uint32_t uid, const std::string& pin, const std::wstring& email,
                            const std::wstring& language, std::int32_t product) = 0;
};

// How long after a request the set-up offer is raised: the one definition, which a test of the real service that
// waits for an offer reads rather than matching it.
constexpr std::chrono::seconds SetupDelay{60};

}  // namespace CorvanePinCode
