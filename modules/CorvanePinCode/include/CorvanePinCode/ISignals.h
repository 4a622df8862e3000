#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvanePinCode {

// Where the kernel hears what the lock did. Handlers run on the thread that caused the signal: a remote-call
// thread for a setter, the lock's workers for prompts, set-up requests and mail-outs.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    typedef boost::function<void()> Plain;
    typedef boost::function<void(bool)> WithFlag;
    typedef boost::function<void(const std::wstring&)> WithText;

    virtual boost::signals2::connection Enabled(const WithFlag& slot) = 0;
    virtual boost::signals2::connection PinCodeRequested(const Plain& slot) = 0;
    virtual boost::signals2::connection PinCodeEnterTimeout(const Plain& slot) = 0;
    virtual boost::signals2::connection PinCodeEnterCanceled(const Plain& slot) = 0;
    virtual boost::signals2::connection PinCodeSetupRequested(const Plain& slot) = 0;
    virtual boost::signals2::connection PinCodeSendSucceeded(const Plain& slot) = 0;
    virtual boost::signals2::connection PinCodeSendFailed(const Plain& slot) = 0;
    virtual boost::signals2::connection RetrievalEmailChanged(const WithText& slot) = 0;
    // Carries an empty text: the PIN is not handed to anyone.
    virtual boost::signals2::connection SecurityPinChanged(const WithText& slot) = 0;
    virtual boost::signals2::connection PinCodeConfirmed(const WithFlag& slot) = 0;
};

}  // namespace CorvanePinCode
