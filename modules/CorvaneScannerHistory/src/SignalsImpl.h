#pragma once

#include "CorvaneScannerHistory/ISignals.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneScannerHistory {
namespace Detail {

// The module's four signals. The director, the report collection, every report object and its detection
// collection share this one object by strong references, so it lives as long as the last of them. Raising runs
// the slots on the raising thread; connecting and disconnecting are thread-safe (boost::signals2).
template <class Interface>
class SignalsImpl : public Interface {
  public:
    boost::signals2::connection AllReportsDeleted(const boost::function<void()>& slot) override {
        return allReportsDeleted_.connect(slot);
    }
    boost::signals2::connection ReportsDeleted(
        const boost::function<void(const std::vector<std::uint64_t>&)>& slot) override {
        return reportsDeleted_.connect(slot);
    }
    boost::signals2::connection ReportAdded(const boost::function<void(std::uint64_t)>& slot) override {
        return reportAdded_.connect(slot);
    }
    boost::signals2::connection NonProcessedInfectedObjectsScanActionChanged(
        const boost::function<void(std::uint64_t, CorvaneAntiMalwareEngine::ScanAction::Enum)>& slot) override {
        return nonProcessedInfectedObjectsScanActionChanged_.connect(slot);
    }

    void RaiseReportsDeleted(const std::vector<std::uint64_t>& reportIds) { reportsDeleted_(reportIds); }
    void RaiseAllReportsDeleted() { allReportsDeleted_(); }
    void RaiseReportAdded(std::uint64_t reportId) { reportAdded_(reportId); }
    void RaiseNonProcessedInfectedObjectsScanActionChanged(std::uint64_t reportId,
                                                           CorvaneAntiMalwareEngine::ScanAction::Enum action) {
        nonProcessedInfectedObjectsScanActionChanged_(reportId, action);
    }

  private:
    boost::signals2::signal<void(const std::vector<std::uint64_t>&)> reportsDeleted_;
    boost::signals2::signal<void()> allReportsDeleted_;
    boost::signals2::signal<void(std::uint64_t)> reportAdded_;
    boost::signals2::signal<void(std::uint64_t, CorvaneAntiMalwareEngine::ScanAction::Enum)>
        nonProcessedInfectedObjectsScanActionChanged_;
};

}  // namespace Detail
}  // namespace CorvaneScannerHistory
