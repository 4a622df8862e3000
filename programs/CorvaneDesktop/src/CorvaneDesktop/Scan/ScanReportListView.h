/*
 * Turns the report table's requests and the user's clicks into signals and holds the check marks
 * between them. Whoever connects supplies the data through the request signals, then steers the
 * page with the refresh and delete calls. The page holds no reports itself, only the marks and the
 * last total.
 */
#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Scan/IScanReportList.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>

namespace sqlitepp {
// A forward declaration is enough for the member below, because boost::shared_ptr fixes its
// deleter when the pointer is made.
class session;
}

namespace CorvaneDesktop {
namespace View {

// Page "ScanReportList". The check marks live in a private in-memory database from the page's Ready on, keyed by
// report id, so they survive paging and reloads. For the user-interface loop's thread only.
class ScanReportList : public MarkupFrame::BaseView<MarkupFrame::FrameView, IScanReportList> {
  public:
    ScanReportList();
    ~ScanReportList() override;

    boost::signals2::connection Ready(const Slot& slot) override;
    boost::signals2::connection ScanComputerClick(const Slot& slot) override;
    boost::signals2::connection BackClick(const Slot& slot) override;
    boost::signals2::connection DeleteAllClick(const Slot& slot) override;
    boost::signals2::connection DeleteSelectedClick(const Slot& slot) override;
    boost::signals2::connection ReportsCountRequest(const CountSlot& slot) override;
    boost::signals2::connection ReportsRequest(const ReportsSlot& slot) override;
    boost::signals2::connection ResultRequest(const ResultSlot& slot) override;
    boost::signals2::connection ReportClick(const ReportSlot& slot) override;
    void GetSelectedReports(std::vector<std::uint64_t>& ids) override;
    void RefreshTable() override;
    void DeleteReports(const std::vector<std::uint64_t>& ids) override;
    void DeleteAllReports() override;

    // Must run before a check mark can be kept, since it opens the store.
    void Ready() override;
    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void TableDataRequest(boost::intrusive_ptr<MarkupFrame::IElement> table,
                          MarkupFrame::TableRequest& request) override;

    void SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) override;
    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;

  private:
    void UpdateButtons();

    // The request signals return nothing: a slot writes its answer through the pointer, which is
    // valid only during the call. With several slots the last one to write wins.
    boost::signals2::signal<void(std::uint64_t*)> countRequest_;
    boost::signals2::signal<void(std::uint64_t, std::uint64_t,
                                 std::vector<CorvaneServiceKernel::ScannerHistoryReport>*)>
        reportsRequest_;
    boost::signals2::signal<void(const CorvaneServiceKernel::ScannerHistoryReport&, std::wstring*)> resultRequest_;
    boost::signals2::signal<void(std::uint64_t)> reportClick_;
    // Null until Ready() opens it; the methods that run statements on it test it first and
    // otherwise skip that step.
    boost::shared_ptr<sqlitepp::session> store_;
    // The count from the last table request, 0 before the first one, so the list starts out as
    // empty with "delete all" off.
    std::atomic<std::uint64_t> total_{0};
    PageStandings standings_{L"scan-report-list"};
};

}  // namespace View
}  // namespace CorvaneDesktop
