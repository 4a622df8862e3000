/*
 * Declares the view of the scan start page: its click events go out to whoever connects a slot,
 * and two calls come back to update the page. The base adds the handling of setting controls on
 * top of the ordinary frame view, which is why the automated scan's switch has no method here.
 */
#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanComputer.h"
#include "CorvaneDesktop/Shell/SettingControlsView.h"

namespace CorvaneDesktop {
namespace View {

// Page "ScanComputer": the automated scan's switch is the page's control of the schedule's setting by name
// (SettingControls). For the user-interface loop's thread only.
class ScanComputer : public SettingControlsView<MarkupFrame::BaseView<MarkupFrame::FrameView, IScanComputer>> {
  public:
    ScanComputer();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection StartQuickScanClick(const Slot& slot) override;
    boost::signals2::connection StartFullScanClick(const Slot& slot) override;
    boost::signals2::connection StartCustomScanClick(const Slot& slot) override;
    boost::signals2::connection ShowReportListClick(const Slot& slot) override;
    boost::signals2::connection ShowQuarantineClick(const Slot& slot) override;
    boost::signals2::connection ShowManageExclusionsClick(const Slot& slot) override;
    boost::signals2::connection DefinitionFileSettingsClick(const Slot& slot) override;
    boost::signals2::connection EditScheduleClick(const Slot& slot) override;
    boost::signals2::connection ShowCustomScanClick(const Slot& slot) override;
    // No value means no notice at all, an empty string means the scan cannot run, and other text
    // is displayed unchanged as the next time.
    void AutomatedScanNext(const boost::optional<std::wstring>& when) override;
    void EnableScanControls(bool enabled) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
