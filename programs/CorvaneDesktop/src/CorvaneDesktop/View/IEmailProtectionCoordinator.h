#pragma once

namespace CorvaneDesktop {
namespace View {

// The e-mail protection section, as far as the shell uses it. For the user-interface loop's thread only.
class IEmailProtectionCoordinator {
  public:
    virtual ~IEmailProtectionCoordinator() = default;

    virtual void ShowEmailProtection() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
