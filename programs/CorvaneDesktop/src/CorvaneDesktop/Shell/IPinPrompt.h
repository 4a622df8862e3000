#pragma once

#include <boost/function.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace View {

// The PIN prompt as the shell's PIN road and the main window use it: who asked for the PIN, the screen shown and
// the action left to run once the PIN is confirmed. The PIN prompt's own interface derives from it. For the
// user-interface loop's thread only.
class IPinPrompt {
  public:
    // Who asked for the PIN.
    struct ValidationScenario {
        enum Enum : std::int32_t { Desktop = 0, Service = 1, DesktopPinManagement = 2, None = 3 };
        // The name the log shows; empty, with a line at 4000, for a value outside the enumeration.
        static std::wstring ToString(std::int32_t scenario);
    };
    // The screen shown.
    struct InputScenario {
        enum Enum : std::int32_t { EnterPin = 0, InvalidPin = 1, PinSendingSuccess = 2 };
        // The page's id of the screen; empty, with a line at 4000, for a value outside the enumeration.
        static std::wstring ToId(std::int32_t scenario);
    };

    virtual ~IPinPrompt() = default;

    // Shows that screen; a PIN screen first loses what its inputs held and waits for new input to submit.
    virtual void SetInputScenario(InputScenario::Enum scenario) = 0;
    virtual void SetValidationScenario(ValidationScenario::Enum scenario) = 0;
    virtual ValidationScenario::Enum GetValidationScenario() = 0;
    // Replaces the action left to run.
    virtual void SetFunction(const boost::function<void()>& function) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
