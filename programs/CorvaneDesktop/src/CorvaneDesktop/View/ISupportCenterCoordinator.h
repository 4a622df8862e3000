#pragma once

namespace CorvaneDesktop {
namespace View {

// The support center's container page, as far as the shell uses it. For the user-interface loop's thread only.
class ISupportCenterCoordinator {
  public:
    virtual ~ISupportCenterCoordinator() = default;

    virtual void ShowSupportCenter() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
