#pragma once

#include "CorvaneCommon/Recipients.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvanePinCode {

// Where the kernel hears what the lock did. Handlers run on the thread that caused the signal: a remote-call
// thread for a setter, the lock's workers for prompts, set-up requests and mail-outs.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    typedef boost::function<void()> Plain;
    typedef boost::function<void(bool)> WithFlag;
    typedef boost::function<void(const std::wstring&)> WithText;
    // The requester's user id, what the change was (its method) and why it failed.
    typedef boost::function<void(std::uint32_t, const std::wstring&, const std::wstring&)> WithFailure;
    // The user whose request the event answers.
    typedef boost::function<void(std::uint32_t)> ForUser;
    // The users whose requests the event answers (every program for the service's own request).
    typedef boost::function<void(const CorvaneCommon::Recipients&)> ForRecipients;

    virtual boost::signals2::connection Enabled(const WithFlag& slot) = 0;
    virtual boost::signals2::connection PinCodeRequested(const Plain& slot) = 0;
    virtual boost::signals2::connection PinCodeEnterTimeout(const Plain& slot) = 0;
    virtual boost::signals2::connection PinCodeEnterCanceled(const Plain& slot) = 0;
    // The set-up offer, with the users who asked for it since the last offer they had (RequestPinCodeSetupFor), or
    // every program for the service's own request (RequestPinCodeSetup, the kernel's after a reset).
    virtual boost::signals2::connection PinCodeSetupRequested(const ForRecipients& slot) = 0;
    // A mail-out's answer, with the user who asked for that mail-out (SendPinFor).
    virtual boost::signals2::connection PinCodeSendSucceeded(const ForUser& slot) = 0;
    virtual boost::signals2::connection PinCodeSendFailed(const ForUser& slot) = 0;
    virtual boost::signals2::connection RetrievalEmailChanged(const WithText& slot) = 0;
    // Carries an empty text: the PIN is not handed to anyone.
    virtual boost::signals2::connection SecurityPinChanged(const WithText& slot) = 0;
    virtual boost::signals2::connection PinCodeConfirmed(const WithFlag& slot) = 0;
    // A change let through failed, or did not end in time: raised on the lock's actions worker.
    virtual boost::signals2::connection ActionFailed(const WithFailure& slot) = 0;
};

}  // namespace CorvanePinCode
