/*
 * Connects listeners to the module's events: each override hands the slot to the signal member of
 * the same name, and the raising code calls that public member directly. Slots run on the raising
 * thread before the call returns, so a slow slot holds up the raiser. Nothing is replayed: a slot
 * connected after an event does not see it.
 */
#pragma once

#include "CorvanePinCode/ISignals.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>

namespace CorvanePinCode {
namespace Detail {

// The module's signals, raised by the options (settings changes) and the director (prompts, set-up, mail-out).
// boost::signals2 guards its own slot lists: connecting and raising may happen on any thread.
class SignalsImpl : public ISignals {
  public:
    // The returned connection does not disconnect when it is destroyed. A listener that may go
    // away first must disconnect it, or hold it in a scoped_connection.
    boost::signals2::connection Enabled(const WithFlag& slot) override { return enabled.connect(slot); }
    boost::signals2::connection PinCodeRequested(const Plain& slot) override { return pinCodeRequested.connect(slot); }
    boost::signals2::connection PinCodeEnterTimeout(const Plain& slot) override {
        return pinCodeEnterTimeout.connect(slot);
    }
    boost::signals2::connection PinCodeEnterCanceled(const Plain& slot) override {
        return pinCodeEnterCanceled.connect(slot);
    }
    boost::signals2::connection PinCodeSetupRequested(const ForRecipients& slot) override {
        return pinCodeSetupRequested.connect(slot);
    }
    boost::signals2::connection PinCodeSendSucceeded(const ForUser& slot) override {
        return pinCodeSendSucceeded.connect(slot);
    }
    boost::signals2::connection PinCodeSendFailed(const ForUser& slot) override {
        return pinCodeSendFailed.connect(slot);
    }
    boost::signals2::connection RetrievalEmailChanged(const WithText& slot) override {
        return retrievalEmailChanged.connect(slot);
    }
    boost::signals2::connection SecurityPinChanged(const WithText& slot) override {
        return securityPinChanged.connect(slot);
    }
    boost::signals2::connection PinCodeConfirmed(const WithFlag& slot) override {
        return pinCodeConfirmed.connect(slot);
    }
    boost::signals2::connection ActionFailed(const WithFailure& slot) override { return actionFailed.connect(slot); }

    // In the order the signals are declared; the connect operations above follow the interface's table order.
    boost::signals2::signal<void(bool)> enabled;
    boost::signals2::signal<void()> pinCodeRequested;
    boost::signals2::signal<void()> pinCodeEnterTimeout;
    // Raised for a cancelled prompt; a rejected one raises nothing.
    boost::signals2::signal<void()> pinCodeEnterCanceled;
    // True once the confirmed batch has run, false for a wrong or locked-out entry while the
    // prompt stays open.
    boost::signals2::signal<void(bool)> pinCodeConfirmed;
    boost::signals2::signal<void(const CorvaneCommon::Recipients&)> pinCodeSetupRequested;
    // Tells that the PIN changed; the text does not carry the PIN.
    boost::signals2::signal<void(const std::wstring&)> securityPinChanged;
    boost::signals2::signal<void(const std::wstring&)> retrievalEmailChanged;
    boost::signals2::signal<void(std::uint32_t)> pinCodeSendSucceeded;
    boost::signals2::signal<void(std::uint32_t)> pinCodeSendFailed;
    // The requester's user id, the name of the change and the reason, as in 1001, "Enable", "not
    // made yet: still running after 30 s".
    boost::signals2::signal<void(std::uint32_t, const std::wstring&, const std::wstring&)> actionFailed;
};

}  // namespace Detail
}  // namespace CorvanePinCode
