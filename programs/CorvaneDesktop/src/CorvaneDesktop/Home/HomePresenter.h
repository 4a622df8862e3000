#pragma once

#include "CorvaneClient/CorvaneCommon/ProtectionJudgement.h"
#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Home/IHome.h"
#include "CorvaneDesktop/Notifications/INotificationCenterCoordinator.h"
#include "CorvaneDesktop/Notifications/INotificationCenterNotice.h"
#include "CorvaneDesktop/Notifications/INotificationCenterPromo.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/ICompatibilityIssues.h"
#include "CorvaneDesktop/Shell/IFeatures.h"
#include "CorvaneDesktop/Shell/SettingBinding.h"
#include "CorvaneEmailProtection/Settings.h"
#include "CorvaneNetworkProtection/Settings.h"
#include "CorvaneRealTimeProtection/Settings.h"
#include "CorvaneServiceKernel/NotificationAction.h"
#include "CorvaneServiceKernel/NotificationType.h"
#include "CorvaneWebProtection/Settings.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <functional>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The home dashboard: the four protections' switches, the pending notifications and their actions, the last scan,
// the definitions and the scan and update actions, filled on every new connection and kept current by the
// service's callbacks. Each switch is bound to its module's table by the page's control (SettingBinding), one
// binding a module, each under its module's name on the page. Besides its page it holds weak links to the pages it
// drives (the navigation, the main window, the notification center, the scan pages, the compatibility list). Every
// handler that calls the service keeps a failure to itself (one line at 4000) and leaves the connection up. For the
// user-interface loop's thread only; its subscriptions end with it.
class Home : public MarkupFrame::Presenter<Home, View::IHome> {
  public:
    void OnFeatures(const boost::shared_ptr<View::IFeatures>& view) { features_ = view; }
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnCompatibilityIssues(const boost::shared_ptr<View::ICompatibilityIssues>& view) { compatibility_ = view; }
    void OnNotificationCenterCoordinator(const boost::shared_ptr<View::INotificationCenterCoordinator>& view) {
        notificationCenter_ = view;
    }
    void OnScanCoordinator(const boost::shared_ptr<View::IScanCoordinator>& view) { scan_ = view; }
    void OnNotificationCenterPromo(const boost::shared_ptr<View::INotificationCenterPromo>& view) { promo_ = view; }
    void OnNotificationCenterNotice(const boost::shared_ptr<View::INotificationCenterNotice>& view) { notice_ = view; }

    void Refresh();
    void UpdateLastScan();
    void UpdateDefinitionsInfo();
    void UpdateNotifications();
    void UpdateScanNow();
    void UpdateRealTimeProtectionState();
    void UpdateWebProtectionState();
    void UpdateEmailProtectionState();
    void UpdateNetworkProtectionState();
    void UpdatePromo();
    void UpdateNotice();
    // The headline, its fix button and its style from the one judgement of the protection state.
    void UpdateJudgement();
    // What the fix button of the last judgement does.
    void Fix();
    bool IsNotificationShown(CorvaneServiceKernel::NotificationType::Enum type);
    void ApplyNotificationAction(CorvaneServiceKernel::NotificationType::Enum type,
                                 CorvaneServiceKernel::NotificationAction::Enum action);
    void OpenPromo();
    void OpenNotice();
    void ScanNow();
    void FixSystemScanOld();
    void UpdateDefinitions();
    void InstallFeature();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IHome>& view) override;

  private:
    // A slot that runs the handler while the presenter lives, a remote-call failure ending it with one log line
    // under that function name.
    std::function<void()> Contained(const char* function, std::function<void()> handler);
    // A click's handler whose remote failure is told, as ContainUserAction tells it.
    std::function<void()> Told(const char* function, std::function<void()> handler);
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }
    void AttachViewEvents(View::IHome& view);
    void AttachFeatureEvents();
    // Binds the four switches to the view, each under its module's prefix, shown not started until read.
    void AttachSwitches(const boost::shared_ptr<View::IHome>& view);
    // The notification center's page, shown in front.
    void OpenNotificationCenter(void (View::INotificationCenterCoordinator::*show)());
    // The address is opened when it can be reached (http or https only), else the no-internet light box.
    template <class Page>
    void OpenAddress(const std::wstring& address, const boost::weak_ptr<Page>& page,
                     void (View::INotificationCenterCoordinator::*show)());
    // Shows the summary when a scan's results are still pending, else runs the action; then the scan feature.
    void OnScanner(const std::function<void()>& action);

    boost::weak_ptr<View::IFeatures> features_;
    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::ICompatibilityIssues> compatibility_;
    boost::weak_ptr<View::INotificationCenterCoordinator> notificationCenter_;
    boost::weak_ptr<View::IScanCoordinator> scan_;
    boost::weak_ptr<View::INotificationCenterPromo> promo_;
    boost::weak_ptr<View::INotificationCenterNotice> notice_;
    CorvaneCommon::ProtectionJudgement judgement_;
    // The four switches, each read and changed as the protection's own page does; a change of any is told under
    // one name.
    template <class Connection, class Rows>
    using Switch = SettingBinding<Connection, Rows>;
    Switch<CorvaneCommon::RealTimeProtectionServer, CorvaneRealTimeProtection::Setting::All> realTime_{
        "CorvaneDesktop::Presenter::Home::UpdateRealTimeProtectionState", "CorvaneDesktop::Presenter::Home::Enable"};
    Switch<CorvaneCommon::WebProtectionServer, CorvaneWebProtection::Setting::All> web_{
        "CorvaneDesktop::Presenter::Home::UpdateWebProtectionState", "CorvaneDesktop::Presenter::Home::Enable"};
    Switch<CorvaneCommon::EmailProtectionServer, CorvaneEmailProtection::Setting::All> email_{
        "CorvaneDesktop::Presenter::Home::UpdateEmailProtectionState", "CorvaneDesktop::Presenter::Home::Enable"};
    Switch<CorvaneCommon::NetworkProtectionServer, CorvaneNetworkProtection::Setting::All> network_{
        "CorvaneDesktop::Presenter::Home::UpdateNetworkProtectionState", "CorvaneDesktop::Presenter::Home::Enable"};
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
