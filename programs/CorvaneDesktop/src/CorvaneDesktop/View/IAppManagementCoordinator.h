#pragma once

namespace CorvaneDesktop {
namespace View {

// The application management section, as far as the shell uses it. For the user-interface loop's thread only.
class IAppManagementCoordinator {
  public:
    virtual ~IAppManagementCoordinator() = default;

    virtual void ShowAppManagement() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
