#pragma once

#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneScannerHistory {

// What the scan history announces. Each operation connects a slot function at the back of its signal's slot
// list. Signals are raised synchronously on the thread that made the change, after the database change; a
// report object raises its signals while it holds its own lock, so a slot may call back into that object.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // Every report was deleted.
    virtual boost::signals2::connection AllReportsDeleted(const boost::function<void()>& slot) = 0;
    // These reports left the report list: deleted, or locked for cleaning.
    virtual boost::signals2::connection ReportsDeleted(
        const boost::function<void(const std::vector<std::uint64_t>& reportIds)>& slot) = 0;
    // The report joined the report list: its scan ended, or its cleaning did.
    virtual boost::signals2::connection ReportAdded(const boost::function<void(std::uint64_t reportId)>& slot) = 0;
    // The scan action of every detection of the report still waiting for one was set at once.
    virtual boost::signals2::connection NonProcessedInfectedObjectsScanActionChanged(
        const boost::function<void(std::uint64_t reportId, CorvaneAntiMalwareEngine::ScanAction::Enum action)>&
            slot) = 0;
};

}  // namespace CorvaneScannerHistory
