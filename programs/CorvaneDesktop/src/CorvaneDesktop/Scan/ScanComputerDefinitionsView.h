#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanComputerDefinitions.h"
#include "CorvaneDesktop/Shell/SettingControlsView.h"

namespace CorvaneDesktop {
namespace View {

// Page "ScanComputerDefinitions"; the automatic update's switch and interval are the page's by name
// (SettingControlsView). For the user-interface loop's thread only.
class ScanComputerDefinitions
    : public SettingControlsView<MarkupFrame::BaseView<MarkupFrame::FrameView, IScanComputerDefinitions>> {
  public:
    ScanComputerDefinitions();

    boost::signals2::connection Ready(const Slot& slot) override;
    boost::signals2::connection ScanComputerClick(const Slot& slot) override;
    boost::signals2::connection BackClick(const Slot& slot) override;
    boost::signals2::connection CheckForUpdatesClick(const Slot& slot) override;
    void ReleaseDate(const std::wstring& text) override;
    void NumberOfSignatures(const std::wstring& text) override;
    void ProgressVisible(bool visible) override;
    void ProgressText(const std::wstring& text) override;
    void ResultText(const std::wstring& text) override;
    void ProgressValue(double percent) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
