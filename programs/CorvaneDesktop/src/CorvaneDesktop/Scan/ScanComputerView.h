#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanComputer.h"

namespace CorvaneDesktop {
namespace View {

// Page "ScanComputer". For the user-interface loop's thread only.
class ScanComputer : public MarkupFrame::BaseView<MarkupFrame::FrameView, IScanComputer> {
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
    boost::signals2::connection AutomatedScanEnabledClick(const Slot& slot) override;
    boost::signals2::connection AutomatedScanDisabledClick(const Slot& slot) override;
    boost::signals2::connection ShowCustomScanClick(const Slot& slot) override;
    void AutomatedScanState(int state) override;
    void RefuseAutomatedScanOff(const std::wstring& refusal) override;
    void AutomatedScanNext(const std::wstring& when) override;
    void EnableScanControls(bool enabled) override;
    std::wstring automatedOffRefusal_;
    bool automatedOn_ = false;
};

}  // namespace View
}  // namespace CorvaneDesktop
