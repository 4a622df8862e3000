#pragma once

namespace CorvaneDesktop {
namespace View {

// The notification center's container page, as far as the shell uses it. For the user-interface loop's thread only.
class INotificationCenterCoordinator {
  public:
    virtual ~INotificationCenterCoordinator() = default;

    virtual void ShowNotificationCenter() = 0;
    virtual void ShowNotificationCenterDefinitionsOutOfDate() = 0;
    virtual void ShowNotificationCenterAutomaticDefinitionsUpdateDisabled() = 0;
    virtual void ShowNotificationCenterRealTimeProtectionDisabled() = 0;
    virtual void ShowNotificationCenterEmailProtectionDisabled() = 0;
    virtual void ShowNotificationCenterSystemScanOld() = 0;
    virtual void ShowNotificationCenterPromo() = 0;
    virtual void ShowNotificationCenterNotice() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
