#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/IPinPrompt.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace View {

class IPinValidationBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IPinValidationBase() = default;

    virtual boost::signals2::connection ConnectReady(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectEnterPinSubmit(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectEnterPinForgotKey(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectEnterPinClose(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectInvalidPinSubmit(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectInvalidPinForgotKey(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectInvalidPinClose(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectPinSendingSuccessClose(const Slot& slot) = 0;
};

// The PIN prompt: who asked for the PIN (the validation scenario), the screen shown (the input scenario), the
// action a desktop page left to run once the PIN is confirmed, and the forgotten-PIN screen. The typed PIN is read
// only when it is sent and never kept. For the user-interface loop's thread only.
class IPinValidation : public IPinValidationBase, public IPinPrompt {
  public:
    virtual bool IsFunctionSet() = 0;
    // Runs the action left, then drops it (also when it throws); a line at 4000 when none was left.
    virtual void Execute() = 0;
    // What the four inputs of a PIN screen hold, joined in page order; empty for another screen.
    virtual std::wstring GetPin(InputScenario::Enum scenario) = 0;
    // The address the forgotten PIN went to, on the pin-sending-success screen only.
    virtual void SetEmailText(InputScenario::Enum scenario, const std::wstring& email) = 0;
    // Both forgot links.
    virtual void ShowForgotKey(bool show) = 0;
    // What the invalid-pin screen says: with 0 that the PIN was not right; otherwise that PIN entries are refused
    // after too many wrong ones, and for how many seconds more, with whether the PIN just typed was checked (and
    // wrong, the one that began the lock-out) or refused unchecked.
    virtual void ShowLockOut(std::uint32_t seconds, bool checked) = 0;
    // The lock-out the screen told has ended: PINs are checked again.
    virtual void ShowLockOutOver() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

// The PIN prompt names its page-ready event ConnectReady.
template <>
struct LoadedEvent<CorvaneDesktop::View::IPinValidation> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IPinValidation& view,
                                               const boost::function<void()>& slot) {
        return view.ConnectReady(slot);
    }
};

}  // namespace MarkupFrame
