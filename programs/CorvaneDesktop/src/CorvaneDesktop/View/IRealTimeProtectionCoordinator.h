#pragma once

namespace CorvaneDesktop {
namespace View {

// The real-time protection section's container page, as far as the shell uses it. For the user-interface loop's thread
// only.
class IRealTimeProtectionCoordinator {
  public:
    virtual ~IRealTimeProtectionCoordinator() = default;

    // Each brings its page to the front: the section's main page, its history.
    virtual void ShowRealTimeProtection() = 0;
    virtual void ShowRealTimeProtectionHistory() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
