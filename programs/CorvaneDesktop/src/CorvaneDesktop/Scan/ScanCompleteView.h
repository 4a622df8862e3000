#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanComplete.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneDesktop {
namespace View {

// Page "ScanComplete". A click is tested against the three buttons; the view-report click also raises the
// view-report request with the kept record's id. For the user-interface loop's thread only.
class ScanComplete : public MarkupFrame::BaseView<MarkupFrame::FrameView, IScanComplete> {
  public:
    ScanComplete();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectScanComputer(const Slot& slot) override;
    boost::signals2::connection ConnectBack(const Slot& slot) override;
    boost::signals2::connection ConnectViewReport(const Slot& slot) override;
    void SetReport(const ScanCompleteInfo& info) override;
    void SetFailure(const std::wstring& reason) override;
    boost::signals2::connection ConnectViewReportRequested(const ReportSlot& slot) override;

  private:
    ScanCompleteInfo info_;
    boost::signals2::signal<void(std::uint64_t)> viewReportRequested_;
    boost::signals2::scoped_connection viewReport_;
};

}  // namespace View
}  // namespace CorvaneDesktop
