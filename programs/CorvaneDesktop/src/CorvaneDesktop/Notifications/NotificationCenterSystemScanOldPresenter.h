#pragma once

#include "CorvaneDesktop/Notifications/INotificationDetailPage.h"
#include "CorvaneDesktop/Notifications/NotificationDetailPagePresenter.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"
#include "CorvaneDesktop/Shell/IFeatures.h"

namespace CorvaneDesktop {
namespace Presenter {

// The page of an old system scan: before every action the scanner is asked for its state; a finished scan whose
// results still wait for the user has the scan feature show its summary in place of the action, otherwise the
// chosen entry is sent (the fix has the service start the quick scan). The fix also brings the scan feature in
// front; the list is shown last. Without the scan feature's page or the scanner's connection nothing is asked or
// sent, and the rest still follows. A failed call is one line at 4000 and nothing follows it. For the
// user-interface loop's thread only.
class NotificationCenterSystemScanOld
    : public NotificationDetailPagePresenter<NotificationCenterSystemScanOld, View::NotificationDetail::SystemScanOld,
                                             View::INotificationCenterSystemScanOld> {
  public:
    // The creator under the page's name and the hooks on the container, the feature list and the scan feature.
    static void Register();

    void OnFeatures(const boost::shared_ptr<View::IFeatures>& view) { features_ = view; }
    void OnScanCoordinator(const boost::shared_ptr<View::IScanCoordinator>& view) { scan_ = view; }

    void ApplyAction(std::uint64_t index);

  protected:
    void AttachEvents(const boost::shared_ptr<View::INotificationCenterSystemScanOld>& view) override;

  private:
    boost::weak_ptr<View::IFeatures> features_;
    boost::weak_ptr<View::IScanCoordinator> scan_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
