#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneDesktop/Scan/IScanComputer.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"
#include "CorvaneDesktop/Shell/SettingBinding.h"
#include "CorvaneScannerScheduler/Settings.h"
#include "CorvaneServiceKernel/IRpcScannerScheduler.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The computer scan page: starts quick and full scans, opens the other scan pages and switches the automated
// scan, bound to the scheduler's table by the page's switch (SettingBinding), the whole schedule read in one round
// trip; its indicators and the next scan follow the scan scheduler, the clock and the scans that start and end. For the
// user-interface loop's thread only; its subscriptions end with it.
class ScanComputer : public MarkupFrame::Presenter<ScanComputer, View::IScanComputer> {
  public:
    // The creator under "ScanComputer", then the hooks under "Application", "ScanCoordinator" and
    // "ScanComputerQuarantine".
    static void Register();

    void OnAnyPage(const boost::shared_ptr<MarkupFrame::IClientFactoryObject>&) {}
    void OnScanCoordinator(const boost::shared_ptr<View::IScanCoordinator>& coordinator) { coordinator_ = coordinator; }

    void StartScan(CorvaneCommon::ScanType::Enum type);
    void ShowQuarantine();
    void RefreshAutomatedScanState();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanComputer>& view) override;

  private:
    friend class MarkupFrame::Presenter<ScanComputer, View::IScanComputer>;
    ScanComputer() = default;
    ~ScanComputer() override = default;
    // The next scan the schedule names, while the automated scan is on.
    void ShowNextScan(const CorvaneServiceKernel::ScannerSchedule& reported);

    boost::weak_ptr<View::IScanCoordinator> coordinator_;
    // The next scheduled scan the page names; not-a-date-time when it names none.
    boost::posix_time::ptime nextScan_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
    SettingBinding<CorvaneCommon::ScannerSchedulerServer, CorvaneScannerScheduler::Setting::All> settings_{
        "CorvaneDesktop::Presenter::ScanComputer::RefreshAutomatedScanState",
        "CorvaneDesktop::Presenter::ScanComputer::EnableAutomatedScan"};
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
