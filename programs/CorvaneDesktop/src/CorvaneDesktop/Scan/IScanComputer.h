#pragma once

#include "CorvaneDesktop/Shell/ISettingControls.h"

#include <boost/function.hpp>
#include <boost/optional.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

// A page whose scan controls are usable only while the service's scanner is initialised.
class IGeneralScannerView {
  public:
    virtual ~IGeneralScannerView() = default;
    // Enables (true) or disables the page's scan controls; they stay visible.
    virtual void EnableScanControls(bool enabled) = 0;
};

class IScanComputerBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IScanComputerBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection StartQuickScanClick(const Slot& slot) = 0;
    virtual boost::signals2::connection StartFullScanClick(const Slot& slot) = 0;
    virtual boost::signals2::connection StartCustomScanClick(const Slot& slot) = 0;
    virtual boost::signals2::connection ShowReportListClick(const Slot& slot) = 0;
    virtual boost::signals2::connection ShowQuarantineClick(const Slot& slot) = 0;
    virtual boost::signals2::connection ShowManageExclusionsClick(const Slot& slot) = 0;
    virtual boost::signals2::connection DefinitionFileSettingsClick(const Slot& slot) = 0;
    virtual boost::signals2::connection EditScheduleClick(const Slot& slot) = 0;
    // "Choose what to scan", beside the custom scan.
    virtual boost::signals2::connection ShowCustomScanClick(const Slot& slot) = 0;
};

// Page "ScanComputer": quick and full scans, the links to the other scan pages and the automated-scan switch, a
// control of the schedule's setting by name (ISettingControls), with the schedule's link usable only while it is on.
class IScanComputer : public IScanComputerBase, public IGeneralScannerView, public ISettingControls {
  public:
    // While the automated scan is on: when the next scan runs, in words; empty for a schedule that cannot run, which
    // then reads so in place of "Automated scan is on". None while it is not on: neither shows.
    virtual void AutomatedScanNext(const boost::optional<std::wstring>& when) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
