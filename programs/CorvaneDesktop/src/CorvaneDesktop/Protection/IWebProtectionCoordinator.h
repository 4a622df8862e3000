#pragma once

namespace CorvaneDesktop {
namespace View {

// The web protection section, as far as the shell uses it. For the user-interface loop's thread only.
class IWebProtectionCoordinator {
  public:
    virtual ~IWebProtectionCoordinator() = default;

    virtual void ShowWebProtection() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
