#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Scan/ScanOutcome.h"
#include "CorvaneServiceKernel/ScannerHistoryInfectedObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace View {

// One report as the details page shows it: the texts ready to show and the counts, each object counted once by
// what became of it (Total is the sum of the others; Threats is Total less NotJudged).
struct ReportSummary {
    std::wstring ScanMode;
    std::wstring ScanType;
    std::wstring DateTime;
    std::wstring Duration;
    std::uint64_t ReportId = 0;
    ScanOutcome::Counts Counts;
    // "<path>: <why>" for each path the scan was asked for and did not scan.
    std::vector<std::wstring> NotScanned;
};

class IScanReportDetailsBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IScanReportDetailsBase() = default;
    virtual boost::signals2::connection Ready(const Slot& slot) = 0;
    virtual boost::signals2::connection ScanComputerClick(const Slot& slot) = 0;
    virtual boost::signals2::connection ScannedReportListClick(const Slot& slot) = 0;
    virtual boost::signals2::connection BackClick(const Slot& slot) = 0;
};

// Page "ScanReportDetails": one report of the scan history, its threats and, apart, the objects the engine could
// not judge, each list a window at a time, and its export.
class IScanReportDetails : public IScanReportDetailsBase {
  public:
    enum List { Threats, NotJudged };
    // Appends at most count objects of that list of the report from position offset.
    typedef boost::function<void(std::uint64_t, List, std::uint64_t, std::uint64_t,
                                 std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>*)>
        ObjectsSlot;
    typedef boost::function<void(std::uint64_t)> ReportSlot;

    virtual boost::signals2::connection InfectedObjectsRequest(const ObjectsSlot& slot) = 0;
    // The download button, with the shown report's id.
    virtual boost::signals2::connection DownloadReportClick(const ReportSlot& slot) = 0;
    virtual void ShowReport(const ReportSummary& summary) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::IScanReportDetails> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IScanReportDetails& view,
                                               const boost::function<void()>& slot) {
        return view.Ready(slot);
    }
};

}  // namespace MarkupFrame
