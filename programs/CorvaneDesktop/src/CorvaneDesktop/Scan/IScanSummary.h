#pragma once

#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneServiceKernel/ScannerHistoryInfectedObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneDesktop {
namespace View {

class IScanSummaryBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IScanSummaryBase() = default;
    virtual boost::signals2::connection ConnectReady(const Slot& slot) = 0;
};

// Page "ScanSummary": the objects of one report in two lists, the threats (an action for each one still to process,
// and one for all of them) and, apart, the objects the engine could not judge (their reason, no action), read a
// window at a time; and the Clean button.
class IScanSummary : public IScanSummaryBase {
  public:
    enum List { Threats, NotJudged };
    // Fills the list with at most limit objects of that list of the report from position offset.
    typedef boost::function<void(std::uint64_t report, List list, std::uint64_t offset, std::uint64_t limit,
                                 std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>* objects)>
        TableDataSlot;
    typedef boost::function<void(std::uint64_t id, CorvaneAntiMalwareEngine::ScanAction::Enum action)> ActionSlot;
    typedef boost::function<void(std::uint64_t report)> ReportSlot;

    // Shows that report's objects, so many in each list, and resets the action for all.
    virtual void SetReport(std::uint64_t report, std::uint64_t threats, std::uint64_t notJudged) = 0;
    // The lists' sizes again, then both lists.
    virtual void RefreshTable(std::uint64_t threats, std::uint64_t notJudged) = 0;
    // The files of the report that the user could not read, which it counts but does not list; none hides the
    // line.
    virtual void SetNotReadable(std::uint64_t count) = 0;
    // How the report's scan ended: one that did not run to its end is titled so ("Scan stopped") and says what it
    // covered; `notScanned` lists the paths it was asked for and did not scan, with why, one a line. Empty texts
    // leave the page's own title and no note.
    virtual void SetCoverage(const std::wstring& endTitle, const std::wstring& coverage,
                             const std::wstring& notScanned) = 0;
    // How many archives the scan left closed and why; empty hides the note.
    virtual void SetArchivesNotOpened(const std::wstring& words) = 0;
    // Whose scan the report is when it is another user's (CorvaneCommon::ScanEndWords::StartedBy); empty hides the
    // line.
    virtual void SetStartedBy(const std::wstring& words) = 0;
    // Translates the action-for-all caption again.
    virtual void RefreshCaption() = 0;
    virtual boost::signals2::connection ConnectTableDataRequest(const TableDataSlot& slot) = 0;
    // An object's action (by object id); "Recommended" arrives as quarantine.
    virtual boost::signals2::connection ConnectScanActionSelected(const ActionSlot& slot) = 0;
    // The action for all unprocessed objects (by report id).
    virtual boost::signals2::connection ConnectScanActionToAllSelected(const ActionSlot& slot) = 0;
    virtual boost::signals2::connection ConnectCleanClicked(const ReportSlot& slot) = 0;
    // The way back to the scan section's first page, usable with or without a report.
    virtual boost::signals2::connection ConnectBackClicked(const Slot& slot) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::IScanSummary> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IScanSummary& view,
                                               const boost::function<void()>& slot) {
        return view.ConnectReady(slot);
    }
};

}  // namespace MarkupFrame
