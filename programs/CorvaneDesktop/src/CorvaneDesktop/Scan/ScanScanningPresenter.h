#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneCommon/ScanMode.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneDesktop/Scan/IScanScanning.h"
#include "CorvaneDesktop/Scan/ScanEstimate.h"

#include <boost/signals2/connection.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The scanning page follows the scanner's callbacks and hands its buttons to the scanner; the button box's state
// is read from the service on each connection and each language change. Of the scan it keeps only what smooths the
// estimate it shows. For the user-interface loop's thread only; its subscriptions end with it.
class ScanScanning : public MarkupFrame::Presenter<ScanScanning, View::IScanScanning> {
  public:
    static void Register();

    void ScanMode(CorvaneCommon::ScanMode::Enum mode, const boost::shared_ptr<View::IScanScanning>& view);
    void ScanType(CorvaneCommon::ScanType::Enum type, const boost::shared_ptr<View::IScanScanning>& view);

    void OnScanStarted(CorvaneCommon::ScanMode::Enum mode, CorvaneCommon::ScanType::Enum type);
    void OnScanProgressChanged(const CorvaneServiceKernel::ScannerProgress& progress);
    void OnScanPaused();
    void OnScanResumed();
    void PauseScan();
    void ResumeScan();
    void StopScan();
    void UpdateButtonState();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanScanning>& view) override;

  private:
    friend class MarkupFrame::Presenter<ScanScanning, View::IScanScanning>;
    ScanScanning() = default;
    ~ScanScanning() override = default;

    ScanEstimate estimate_;
    // What the user asked of the run that the service has not answered yet: the page shows it at once.
    enum class Asked { Nothing, Pause, Stop };
    Asked asked_ = Asked::Nothing;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
