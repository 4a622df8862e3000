#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneServiceKernel/ScannerHistoryReport.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneDesktop {
namespace View {

class IScanReportListBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IScanReportListBase() = default;
    virtual boost::signals2::connection Ready(const Slot& slot) = 0;
    virtual boost::signals2::connection ScanComputerClick(const Slot& slot) = 0;
    virtual boost::signals2::connection BackClick(const Slot& slot) = 0;
    virtual boost::signals2::connection DeleteAllClick(const Slot& slot) = 0;
    virtual boost::signals2::connection DeleteSelectedClick(const Slot& slot) = 0;
};

// Page "ScanReportList": the scan history's reports in a paged table whose check marks the view keeps by report
// id; a row's button opens the report.
class IScanReportList : public IScanReportListBase, public IStandings {
  public:
    // Writes the number of reports through the pointer.
    typedef boost::function<void(std::uint64_t*)> CountSlot;
    // Fills the vector with at most count reports from the zero-based position offset.
    typedef boost::function<void(std::uint64_t, std::uint64_t,
                                 std::vector<CorvaneServiceKernel::ScannerHistoryReport>*)>
        ReportsSlot;
    typedef boost::function<void(std::uint64_t)> ReportSlot;
    // Writes what the report's scan found, in words, through the pointer.
    typedef boost::function<void(const CorvaneServiceKernel::ScannerHistoryReport&, std::wstring*)> ResultSlot;

    virtual boost::signals2::connection ReportsCountRequest(const CountSlot& slot) = 0;
    virtual boost::signals2::connection ReportsRequest(const ReportsSlot& slot) = 0;
    // Asked for each row drawn.
    virtual boost::signals2::connection ResultRequest(const ResultSlot& slot) = 0;
    // A row's button, with the row's report id.
    virtual boost::signals2::connection ReportClick(const ReportSlot& slot) = 0;
    // Appends the id of every checked report.
    virtual void GetSelectedReports(std::vector<std::uint64_t>& ids) = 0;
    virtual void RefreshTable() = 0;
    // Forget the check marks of these reports, or of all, and reload the table.
    virtual void DeleteReports(const std::vector<std::uint64_t>& ids) = 0;
    virtual void DeleteAllReports() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::IScanReportList> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IScanReportList& view,
                                               const boost::function<void()>& slot) {
        return view.Ready(slot);
    }
};

}  // namespace MarkupFrame
