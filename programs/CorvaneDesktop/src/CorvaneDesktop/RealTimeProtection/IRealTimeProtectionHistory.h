#pragma once

#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneRealTimeProtectionHistory/Record.h"

#include <boost/function.hpp>
#include <boost/optional.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace View {

class IRealTimeProtectionHistoryBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IRealTimeProtectionHistoryBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectRealTimeProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectBackClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectDeleteSelectedClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectDeleteAllClicked(const Slot& slot) = 0;
};

// Page "RealTimeProtectionHistory": what real-time protection and active virus control caught, one row per history
// record, newest first. The view holds no history: it asks for the count, a window of records and the two texts of
// each row, and keeps only the check marks (by record id, so they survive scrolling and reloads) and the selected
// row. With no handler connected a request keeps its initial answer (0, no records, empty texts).
class IRealTimeProtectionHistory : public IRealTimeProtectionHistoryBase, public IStandings {
  public:
    typedef boost::function<void(std::uint64_t*)> CountSlot;
    // Fills the vector with at most count records from the zero-based position offset.
    typedef boost::function<void(std::uint64_t, std::uint64_t, std::vector<CorvaneRealTimeProtectionHistory::Record>*)>
        RecordsSlot;
    // Writes the subject and the time text of the record's row.
    typedef boost::function<void(const CorvaneRealTimeProtectionHistory::Record&, std::wstring*, std::wstring*)>
        RowTextSlot;
    typedef boost::function<void(std::int32_t)> RowSlot;

    virtual boost::signals2::connection ConnectTotalRecordsCountRequested(const CountSlot& slot) = 0;
    virtual boost::signals2::connection ConnectRecordsRequested(const RecordsSlot& slot) = 0;
    virtual boost::signals2::connection ConnectRowTextRequested(const RowTextSlot& slot) = 0;
    virtual boost::signals2::connection ConnectRowSelected(const RowSlot& slot) = 0;
    // The selected row's record went, or the history was found empty.
    virtual boost::signals2::connection ConnectSelectionCleared(const Slot& slot) = 0;

    // Appends the ids of every ticked record.
    virtual void GetSelectedElements(std::vector<std::int32_t>& ids) = 0;
    // Forgets the tick marks of these records, and the selection when it is one of them; the rows are not redrawn.
    virtual void DeleteElements(const std::vector<std::int32_t>& ids) = 0;
    // The details pane's text, set as text: it carries paths any local user chose.
    virtual void SetEventDetails(const std::wstring& text) = 0;
    // The table asks for its rows again.
    virtual void RefreshTable() = 0;
    virtual boost::optional<std::int32_t> SelectedElement() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
