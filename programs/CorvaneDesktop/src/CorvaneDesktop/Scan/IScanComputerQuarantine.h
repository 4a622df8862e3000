#pragma once

#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneServiceKernel/QuarantineRecord.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneDesktop {
namespace View {

class IScanComputerQuarantineBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IScanComputerQuarantineBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ScanComputerClick(const Slot& slot) = 0;
    virtual boost::signals2::connection BackClick(const Slot& slot) = 0;
    virtual boost::signals2::connection RestoreClick(const Slot& slot) = 0;
    virtual boost::signals2::connection DeleteClick(const Slot& slot) = 0;
    virtual boost::signals2::connection DeleteAllClick(const Slot& slot) = 0;
};

// Page "ScanComputerQuarantine": the quarantined records in a paged table whose check marks the view keeps.
class IScanComputerQuarantine : public IScanComputerQuarantineBase, public IStandings {
  public:
    // Writes the number of records through the pointer.
    typedef boost::function<void(std::uint64_t*)> CountSlot;
    // Fills the vector with at most count records from the zero-based position offset.
    typedef boost::function<void(std::uint32_t, std::uint32_t, std::vector<CorvaneServiceKernel::QuarantineRecord>*)>
        RecordsSlot;

    virtual boost::signals2::connection RecordsCountRequest(const CountSlot& slot) = 0;
    virtual boost::signals2::connection RecordsRequest(const RecordsSlot& slot) = 0;
    // Appends the (record id, shown path) of every checked record.
    virtual void GetSelectedRecords(std::vector<std::pair<std::wstring, std::wstring>>& records) = 0;
    // Appends the id of every checked record.
    virtual void GetSelectedRecords(std::vector<std::wstring>& ids) = 0;
    // Appends the threat names the checked records show, each once, in the order of their names; none is empty.
    virtual void GetSelectedThreats(std::vector<std::wstring>& threats) = 0;
    // Forget the check marks of these records, or of all; the table is not redrawn.
    virtual void RemoveRecords(const std::vector<std::wstring>& ids) = 0;
    virtual void RemoveAllRecords() = 0;
    // The table asks for its rows again.
    virtual void RefreshTable() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
