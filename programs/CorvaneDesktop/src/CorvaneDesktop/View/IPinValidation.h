#pragma once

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

    virtual ~IPinValidation() = default;

    virtual ValidationScenario::Enum GetValidationScenario() = 0;
    virtual void SetValidationScenario(ValidationScenario::Enum scenario) = 0;
    // The page's input state; 0 is "enter-pin".
    virtual void SetInputScenario(std::int32_t scenario) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
