#pragma once

#include <boost/function.hpp>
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
    virtual boost::signals2::connection AutomatedScanEnabledClick(const Slot& slot) = 0;
    virtual boost::signals2::connection AutomatedScanDisabledClick(const Slot& slot) = 0;
    // "Choose what to scan", beside the custom scan.
    virtual boost::signals2::connection ShowCustomScanClick(const Slot& slot) = 0;
};

// Page "ScanComputer": quick and full scans, the links to the other scan pages and the automated-scan switch.
class IScanComputer : public IScanComputerBase, public IGeneralScannerView {
  public:
    // The automated scan's indicators.
    enum AutomatedState { NotInitializedState = 2, EnabledState = 3, DisabledState = 4 };

    // Shows one of the states above; another value is logged and only enables the schedule link. Neither the next
    // scan nor the reason it cannot run shows until AutomatedScanNext tells it.
    virtual void AutomatedScanState(int state) = 0;
    // The refusal of turning the automated scan off (`refusal`, who may, by its row; empty: offered), shown while it
    // is on.
    virtual void RefuseAutomatedScanOff(const std::wstring& refusal) = 0;
    // In the enabled state: when the next scan runs, in words; empty for a schedule that cannot run, which then
    // reads so in place of "Automated scan is on".
    virtual void AutomatedScanNext(const std::wstring& when) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
