#pragma once

#include "CorvaneDesktop/Notifications/INotificationCenterCoordinator.h"
#include "CorvaneDesktop/Shell/SectionCoordinator.h"

namespace CorvaneDesktop {
namespace View {

// Page "NotificationCenterCoordinator": creates its ten pages when it is created, whether or not the user ever
// opens the notification center, holds them in "#content-holder" and shows the one a show operation names. For
// the user-interface loop's thread only.
class NotificationCenterCoordinator : public SectionCoordinator<INotificationCenterCoordinator> {
  public:
    // The children in creation order.
    enum Child : std::size_t {
        RealTimeProtectionDisabled,
        EmailProtectionDisabled,
        AutomaticDefinitionsUpdateDisabled,
        NoDefinitions,
        SoftwareUpdateAvailable,
        NotificationCenter,
        Notice,
        DefinitionsOutOfDate,
        Promo,
        SystemScanOld,
        ChildCount
    };

    NotificationCenterCoordinator();

    static const wchar_t* ChildName(Child child);

    boost::signals2::connection ConnectReady(const Slot& slot) override { return ConnectLoaded(slot); }
    void ShowRealTimeProtectionDisabled() override { ShowChild(RealTimeProtectionDisabled); }
    void ShowEmailProtectionDisabled() override { ShowChild(EmailProtectionDisabled); }
    void ShowAutomaticDefinitionsUpdateDisabled() override { ShowChild(AutomaticDefinitionsUpdateDisabled); }
    void ShowNoDefinitions() override { ShowChild(NoDefinitions); }
    void ShowSoftwareUpdateAvailable() override { ShowChild(SoftwareUpdateAvailable); }
    void ShowNotificationCenter() override { ShowChild(NotificationCenter); }
    void ShowNotice() override { ShowChild(Notice); }
    void ShowDefinitionsOutOfDate() override { ShowChild(DefinitionsOutOfDate); }
    void ShowPromo() override { ShowChild(Promo); }
    void ShowSystemScanOld() override { ShowChild(SystemScanOld); }

  protected:
    // Runs before the child is shown, one hook for the ten; does nothing here.
    virtual void BeforeShow(Child child) {}

  private:
    void ShowChild(Child child);
};

}  // namespace View
}  // namespace CorvaneDesktop
