#pragma once

namespace CorvaneDesktop {
namespace View {

// The network protection section, as far as the shell uses it. For the user-interface loop's thread only.
class INetworkProtectionCoordinator {
  public:
    virtual ~INetworkProtectionCoordinator() = default;

    virtual void ShowNetworkProtection() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
