#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Pin/IPinValidation.h"
#include "CorvaneDesktop/Scan/IScanAutomated.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneDesktop/Shell/SettingBinding.h"
#include "CorvaneScannerScheduler/Settings.h"
#include "CorvaneServiceKernel/ScannerSchedule.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The scheduled scan's page: loads the schedule from the service on every connection, scheduler start and reset,
// sends each change at once and follows the service's callbacks. The period and scan type lists are bound to the
// scheduler's table by the page's controls (SettingBinding), the start time and the days are the page's own
// (IScanAutomated says why); every read of the page is one round trip for the whole schedule (QuerySchedule), whose
// answer the binding shows the lists from and the page the rest. A group of days never becomes empty: unchecking the
// last enabled day of the group is refused with a warning. The service guards the setters with the settings PIN: a
// period or scan type chosen while a PIN is still needed is put back at once (the binding's rule for a list; the
// callback brings it once the PIN is entered), and leaving the PIN page without a PIN shows the service's schedule
// again, its start time among it. For the user-interface loop's thread only; its subscriptions end with it.
class ScanAutomated : public MarkupFrame::Presenter<ScanAutomated, View::IScanAutomated> {
  public:
    // The creator under "ScanAutomated", then the hooks under "ScanCoordinator", "MessageBox", "Application" and
    // "PinValidation".
    static void Register();

    void OnScanCoordinator(const boost::shared_ptr<View::IScanCoordinator>& coordinator) { coordinator_ = coordinator; }
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& messageBox) { messageBox_ = messageBox; }
    void OnApplication(const boost::shared_ptr<View::IApplication>& application) { application_ = application; }
    void OnPinValidation(const boost::shared_ptr<View::IPinValidation>& validation);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanAutomated>& view) override;

  private:
    friend class MarkupFrame::Presenter<ScanAutomated, View::IScanAutomated>;
    ScanAutomated() = default;
    ~ScanAutomated() override = default;

    enum class Group { Week, Month };

    void LoadSettings();
    void ShowTimeAndDays(const CorvaneServiceKernel::ScannerSchedule& reported);
    void ChangeScanTime(const boost::posix_time::ptime& time);
    void ChangeDay(Group group, std::size_t day, bool enabled);

    boost::weak_ptr<View::IScanCoordinator> coordinator_;
    boost::weak_ptr<View::IMessageBox> messageBox_;
    boost::weak_ptr<View::IApplication> application_;
    std::vector<boost::signals2::scoped_connection> pinSubscriptions_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
    SettingBinding<CorvaneCommon::ScannerSchedulerServer, CorvaneScannerScheduler::Setting::All> settings_{
        "CorvaneDesktop::Presenter::ScanAutomated::LoadSettings",
        "CorvaneDesktop::Presenter::ScanAutomated::AttachEvents"};
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
