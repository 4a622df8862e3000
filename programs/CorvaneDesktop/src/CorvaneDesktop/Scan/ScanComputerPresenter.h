#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneDesktop/Scan/IScanComputer.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The computer scan page: starts quick and full scans, opens the other scan pages and switches the automated
// scan, whose indicators follow the scan scheduler, the clock and the scans that start and end. For the user-interface
// loop's thread only; its subscriptions end with it.
class ScanComputer : public MarkupFrame::Presenter<ScanComputer, View::IScanComputer> {
  public:
    // The creator under "ScanComputer", then the hooks under "Application", "ScanCoordinator" and
    // "ScanComputerQuarantine".
    static void Register();

    void OnAnyPage(const boost::shared_ptr<MarkupFrame::IClientFactoryObject>&) {}
    void OnScanCoordinator(const boost::shared_ptr<View::IScanCoordinator>& coordinator) { coordinator_ = coordinator; }

    void StartScan(CorvaneCommon::ScanType::Enum type);
    void ShowQuarantine();
    void EnableAutomatedScan(bool enable);
    void RefreshAutomatedScanState();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanComputer>& view) override;

  private:
    friend class MarkupFrame::Presenter<ScanComputer, View::IScanComputer>;
    ScanComputer() = default;
    ~ScanComputer() override = default;

    boost::weak_ptr<View::IScanCoordinator> coordinator_;
    // The next scheduled scan the page names; not-a-date-time when it names none.
    boost::posix_time::ptime nextScan_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
