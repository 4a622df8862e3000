/*
 * Carries the scanning page between its presenter and the markup: the Connect methods let a
 * subscriber hear the page, and the setters and Show methods push what it displays.
 */
#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanScanning.h"

namespace CorvaneDesktop {
namespace View {

// Page "ScanScanning". For the user-interface loop's thread only.
class ScanScanning : public MarkupFrame::BaseView<MarkupFrame::FrameView, IScanScanning> {
  public:
    ScanScanning();

    // The returned connection does not disconnect when destroyed, so a subscriber that may die
    // before the page has to hold it in a scoped_connection.
    boost::signals2::connection ConnectReady(const Slot& slot) override;
    boost::signals2::connection ConnectPauseScan(const Slot& slot) override;
    boost::signals2::connection ConnectResumeScan(const Slot& slot) override;
    boost::signals2::connection ConnectStopScan(const Slot& slot) override;
    void SetScanMode(const std::wstring& text) override;
    void SetScanType(const std::wstring& text) override;
    // estimated may be empty, for progress reported without an estimate.
    void SetProgress(CorvaneServiceKernel::ScannerProgress progress, std::optional<std::uint64_t> estimated) override;
    void ShowPaused() override;
    void ShowNormal() override;
    void ShowPausing() override;
    void ShowStopping() override;

  private:
    void SetState(const wchar_t* state, const std::wstring& words = std::wstring());
};

}  // namespace View
}  // namespace CorvaneDesktop
