#pragma once

#include "CorvaneDesktop/Scan/ScanOutcome.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace View {

// What the scan complete page shows of one report. Each object is counted once, by what became of it, so that the
// counts add up to the total; a threat no clean acted on yet waits, one whose action ran and left it failed.
struct ScanCompleteInfo {
    std::wstring ScanModeText;
    std::wstring ScanTypeText;
    // The report's UTC times as the service sent them; empty while unknown.
    std::wstring StartTime;
    std::wstring EndTime;
    std::uint64_t ReportId = 0;
    // The objects the engine could not judge are no threats, and nothing was done to them.
    ScanOutcome::Counts Counts;
    // "<path>: <why>" for each path the scan was asked for and did not scan.
    std::vector<std::wstring> NotScanned;
    // "<path>: <why>" for each threat whose action failed, when the service said why.
    std::vector<std::wstring> Failures;
    // Whose scan it was when it was another user's (CorvaneCommon::ScanEndWords::StartedBy); empty for the user's
    // own.
    std::wstring StartedBy;
};

class IScanCompleteBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IScanCompleteBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectScanComputer(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectBack(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectViewReport(const Slot& slot) = 0;
};

// Page "ScanComplete": the outcome of the last scan or cleaning.
class IScanComplete : public IScanCompleteBase {
  public:
    typedef boost::function<void(std::uint64_t)> ReportSlot;

    // Keeps the record and writes the page: the start as a local date and time, the duration as end minus start
    // in whole seconds; an element whose time is empty or unreadable keeps its text. Failed objects make the page
    // ask for the user's attention.
    virtual void SetReport(const ScanCompleteInfo& info) = 0;
    // A scan that failed before its report could be stored: titled so, with why in the service's words, and no
    // counts or report to show (never an older report's).
    virtual void SetFailure(const std::wstring& reason) = 0;
    // The view-report click, with the id of the last record given (0 before any).
    virtual boost::signals2::connection ConnectViewReportRequested(const ReportSlot& slot) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
