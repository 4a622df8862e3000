#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

class IScanCoordinatorBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IScanCoordinatorBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
};

// The container of the scan pages: it shows exactly one of its twelve children at a time.
class IScanCoordinator : public IScanCoordinatorBase {
  public:
    virtual void ShowScanSummary() = 0;
    virtual void ShowScanScanning() = 0;
    virtual void ShowScanComplete() = 0;
    virtual void ShowScanComputerQuarantine() = 0;
    virtual void ShowScanComputer() = 0;
    virtual void ShowScanCleaning() = 0;
    virtual void ShowScanReportDetails() = 0;
    virtual void ShowScanComputerManageExclusions() = 0;
    virtual void ShowScanComputerDefinitions() = 0;
    virtual void ShowScanReportList() = 0;
    virtual void ShowScanAutomated() = 0;
    virtual void ShowScanCustom() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
