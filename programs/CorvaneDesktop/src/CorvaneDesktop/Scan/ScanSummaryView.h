/*
 * Declares the page's view: setters that write to the page, Connect methods through which its
 * owner listens, and three overridden handlers that take the page's events. The owner calls
 * SetReport first, since the handlers for choices and cleaning need a report. Object data is
 * pulled through tableDataRequest_ whenever a table draws its rows, so the slot connected there
 * decides what the tables show.
 */
#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanSummary.h"

#include <boost/signals2/signal.hpp>

#include <optional>
#include <string>

namespace CorvaneDesktop {
namespace View {

// Page "ScanSummary". It keeps the report on display and its object count; the objects stay in the service. For
// the user-interface loop's thread only.
class ScanSummary : public MarkupFrame::BaseView<MarkupFrame::FrameView, IScanSummary> {
  public:
    ScanSummary();

    boost::signals2::connection ConnectReady(const Slot& slot) override;
    void SetReport(std::uint64_t report, std::uint64_t threats, std::uint64_t notJudged) override;
    void RefreshTable(std::uint64_t threats, std::uint64_t notJudged) override;
    void SetNotReadable(std::uint64_t count) override;
    void SetCoverage(const std::wstring& endTitle, const std::wstring& coverage,
                     const std::wstring& notScanned) override;
    void SetArchivesNotOpened(const std::wstring& words) override;
    void SetStartedBy(const std::wstring& words) override;
    void RefreshCaption() override;
    boost::signals2::connection ConnectTableDataRequest(const TableDataSlot& slot) override;
    boost::signals2::connection ConnectScanActionSelected(const ActionSlot& slot) override;
    boost::signals2::connection ConnectScanActionToAllSelected(const ActionSlot& slot) override;
    boost::signals2::connection ConnectCleanClicked(const ReportSlot& slot) override;
    boost::signals2::connection ConnectBackClicked(const Slot& slot) override;

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                          MarkupFrame::TableRequest& request) override;

  private:
    // Writes the caption from captionKey_ and clears the list's selection; does nothing while the
    // page or the list is missing.
    void UpdateCaption();
    // The list's objects in the request's window, the window moved to the start when the list fits in it.
    std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> Window(List list, std::uint64_t total,
                                                                           MarkupFrame::TableRequest& request);
    void DrawThreats(const boost::intrusive_ptr<MarkupFrame::IElement>& table, MarkupFrame::TableRequest& request);
    void DrawNotJudged(const boost::intrusive_ptr<MarkupFrame::IElement>& table, MarkupFrame::TableRequest& request);

    // Empty until the first SetReport.
    std::optional<std::uint64_t> report_;
    // This count and the next are the totals Window works with. They must match the service's
    // lists, as they limit how many objects are asked for.
    std::uint64_t threats_ = 0;
    std::uint64_t notJudged_ = 0;
    // The arguments are the report, the list, the offset of the first object, the number wanted
    // and the vector to fill.
    boost::signals2::signal<void(std::uint64_t, List, std::uint64_t, std::uint64_t,
                                 std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>*)>
        tableDataRequest_;
    // The number here is an object's id, while in the next signal, which has the same type, it is
    // the report's. A slot connected to the wrong one would still compile.
    boost::signals2::signal<void(std::uint64_t, CorvaneAntiMalwareEngine::ScanAction::Enum)> actionSelected_;
    boost::signals2::signal<void(std::uint64_t, CorvaneAntiMalwareEngine::ScanAction::Enum)> actionToAllSelected_;
    boost::signals2::signal<void(std::uint64_t)> cleanClicked_;
    boost::signals2::signal<void()> backClicked_;
    // The untranslated caption of the action for all.
    std::string captionKey_;
};

}  // namespace View
}  // namespace CorvaneDesktop
