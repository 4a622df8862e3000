#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneServiceKernel/ScannerProgress.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace CorvaneDesktop {
namespace View {

class IScanScanningBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IScanScanningBase() = default;
    virtual boost::signals2::connection ConnectReady(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectPauseScan(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectResumeScan(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectStopScan(const Slot& slot) = 0;
};

// Page "ScanScanning": the running scan, live, with its pause, resume and stop buttons.
class IScanScanning : public IScanScanningBase {
  public:
    virtual void SetScanMode(const std::wstring& text) = 0;
    virtual void SetScanType(const std::wstring& text) = 0;
    // The bar, the object (or "Initializing..." before the first), the time run, the estimate of the time to go (none
    // while it is not known: "Not known yet"), and the files scanned and threats found so far.
    virtual void SetProgress(CorvaneServiceKernel::ScannerProgress progress,
                             std::optional<std::uint64_t> estimated) = 0;
    // The button box's "state": "paused" or "normal"; the page decides which buttons each shows.
    virtual void ShowPaused() = 0;
    virtual void ShowNormal() = 0;
    // The box while the service works at what was asked: "pausing" (Pause pressed, the scan not held yet: only
    // Resume and Stop) and "stopping" (Stop pressed, the scan not ended yet: nothing to press). Each with its words.
    virtual void ShowPausing() = 0;
    virtual void ShowStopping() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

// The scanning page names its loaded event Ready.
template <>
struct LoadedEvent<CorvaneDesktop::View::IScanScanning> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IScanScanning& view,
                                               const boost::function<void()>& slot) {
        return view.ConnectReady(slot);
    }
};

}  // namespace MarkupFrame
