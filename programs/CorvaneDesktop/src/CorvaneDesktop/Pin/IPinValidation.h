#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>

namespace CorvaneDesktop {
namespace View {

// The PIN entry page, as far as the shell uses it. For the user-interface loop's thread only.
class IPinValidation {
  public:
    // Who asked for the PIN.
    struct ValidationScenario {
        enum Enum : std::int32_t { Desktop = 0, Service = 1, DesktopPinManagement = 2, None = 3 };
    };

    typedef boost::function<void()> Slot;

    virtual ~IPinValidation() = default;

    // Leaving the entry: the close and forgot-key elements of the "enter-pin" and "invalid-pin" states.
    virtual boost::signals2::connection ConnectEnterPinForgotKey(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectEnterPinClose(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectInvalidPinForgotKey(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectInvalidPinClose(const Slot& slot) = 0;

    virtual ValidationScenario::Enum GetValidationScenario() = 0;
    virtual void SetValidationScenario(ValidationScenario::Enum scenario) = 0;
    // The page's input state; 0 is "enter-pin".
    virtual void SetInputScenario(std::int32_t scenario) = 0;
    // What the page runs once the service has confirmed a PIN entered in the "DesktopPinManagement" scenario.
    virtual void SetFunction(const boost::function<void()>& function) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
