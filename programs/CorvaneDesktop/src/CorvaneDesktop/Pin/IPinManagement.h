#pragma once

#include <cstdint>

namespace CorvaneDesktop {
namespace View {

// The PIN set-up and change light box, as far as the shell uses it. For the user-interface loop's thread only.
class IPinManagement {
  public:
    struct Scenario {
        enum Enum : std::int32_t {
            PinFirstTime = 0,
            EmailFirstTime = 1,
            EmailFirstTimeFail = 2,
            PinEmailFirstTimeSuccess = 3,
            PinChange = 4,
            PinChangeSuccess = 5,
            EmailChange = 6,
            EmailChangeFail = 7,
            EmailChangeSuccess = 8,
            PinMigration = 9
        };
    };

    virtual ~IPinManagement() = default;

    virtual void SetScenario(Scenario::Enum scenario) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
