/*
 * Declares the page class whose ShowReport sets the id and row totals that its later table
 * requests and download clicks rely on.
 */
#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanReportDetails.h"

#include <boost/signals2/signal.hpp>

#include <optional>

namespace CorvaneDesktop {
namespace View {

// Page "ScanReportDetails". It keeps the shown report's id and object count; the objects stay in the service.
// For the user-interface loop's thread only.
class ScanReportDetails : public MarkupFrame::BaseView<MarkupFrame::FrameView, IScanReportDetails> {
  public:
    ScanReportDetails();

    boost::signals2::connection Ready(const Slot& slot) override;
    boost::signals2::connection ScanComputerClick(const Slot& slot) override;
    boost::signals2::connection ScannedReportListClick(const Slot& slot) override;
    boost::signals2::connection BackClick(const Slot& slot) override;
    boost::signals2::connection InfectedObjectsRequest(const ObjectsSlot& slot) override;
    boost::signals2::connection DownloadReportClick(const ReportSlot& slot) override;
    void ShowReport(const ReportSummary& summary) override;

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                          MarkupFrame::TableRequest& request) override;

  private:
    // Empty until the first ShowReport; while it is, neither signal below is raised.
    std::optional<std::uint64_t> report_;
    // Row totals of the two tables, replaced together by ShowReport. They bound each window asked
    // for, so they must belong to the report in report_.
    std::uint64_t threats_ = 0;
    std::uint64_t notJudged_ = 0;
    // The slot fills the vector behind the pointer during the call and must not keep the pointer:
    // the vector is a local of TableDataRequest.
    boost::signals2::signal<void(std::uint64_t, List, std::uint64_t, std::uint64_t,
                                 std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>*)>
        objectsRequest_;
    boost::signals2::signal<void(std::uint64_t)> downloadClick_;
};

}  // namespace View
}  // namespace CorvaneDesktop
