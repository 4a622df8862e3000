#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Notifications/INotificationCenter.h"
#include "CorvaneDesktop/Notifications/INotificationCenterCoordinator.h"
#include "CorvaneDesktop/Notifications/INotificationCenterNotice.h"
#include "CorvaneDesktop/Notifications/INotificationCenterPromo.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IFeatures.h"
#include "CorvaneServiceKernel/Notice.h"
#include "CorvaneServiceKernel/NotificationType.h"
#include "CorvaneServiceKernel/Promo.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The notification center's list: each row follows what the service reports (actual, and neither ignored nor
// dismissed), refreshed on every new connection, every change the service reports and every change of language;
// the drop-downs send the user's actions, the links open the rows' pages through the container. It keeps no state
// of its own between events. Every handler that calls the service keeps a failure to itself (one line at 4000,
// the connection stays up, nothing that depended on the call follows); a hidden warning the service refuses to
// this user is told through the shared message box. For the user-interface loop's thread only; its subscriptions
// end with it.
class NotificationCenter : public MarkupFrame::Presenter<NotificationCenter, View::INotificationCenter> {
  public:
    // The creator under "NotificationCenter" and the six hooks, in their order.
    static void Register();

    void OnCoordinator(const boost::shared_ptr<View::INotificationCenterCoordinator>& view) { coordinator_ = view; }
    void OnFeatures(const boost::shared_ptr<View::IFeatures>& view) { features_ = view; }
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnPromo(const boost::shared_ptr<View::INotificationCenterPromo>& view) { promo_ = view; }
    void OnNotice(const boost::shared_ptr<View::INotificationCenterNotice>& view) { notice_ = view; }
    void OnScanCoordinator(const boost::shared_ptr<View::IScanCoordinator>& view) { scan_ = view; }

    void Update();
    // Whether the kind's row is shown: actual, then not ignored, then not dismissed, each asked only when the
    // answer before it did not decide.
    bool IsShown(CorvaneServiceKernel::NotificationType::Enum type);
    void UpdatePromo();
    void UpdateNotice();
    void ShowPromoTitle(const CorvaneServiceKernel::Promo& promo);
    void ShowNoticeTitle(const CorvaneServiceKernel::Notice& notice);
    // False when the service failed or refused the action (told and logged); true also when not connected.
    bool ApplyAction(CorvaneServiceKernel::NotificationType::Enum type, std::int32_t action);
    void SelectDefinitionsOutOfDate(std::uint64_t index);
    void SelectSystemScanOld(std::uint64_t index);
    void SelectPromo(std::uint64_t index);
    void SelectNotice(std::uint64_t index);
    void OpenPromo();
    void OpenNotice();
    // After a reset: every kind ignored or postponed is cleared; a dismissed one stays.
    void ClearUserActions();

  protected:
    void AttachEvents(const boost::shared_ptr<View::INotificationCenter>& view) override;

  private:
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }
    void AttachViewEvents(View::INotificationCenter& view);
    // Runs the coordinator's show operation while the coordinator lives.
    void Show(void (View::INotificationCenterCoordinator::*show)());

    boost::weak_ptr<View::INotificationCenterCoordinator> coordinator_;
    boost::weak_ptr<View::IFeatures> features_;
    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::INotificationCenterPromo> promo_;
    boost::weak_ptr<View::INotificationCenterNotice> notice_;
    boost::weak_ptr<View::IScanCoordinator> scan_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
