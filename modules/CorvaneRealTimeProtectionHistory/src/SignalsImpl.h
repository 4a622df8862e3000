#pragma once

#include "CorvaneRealTimeProtectionHistory/ISignals.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneRealTimeProtectionHistory {
namespace Detail {

// The history's three signals, raised by the director. Connecting and disconnecting are thread-safe
// (boost::signals2); raising runs the slots on the raising thread.
template <class Interface>
class SignalsImpl : public Interface {
  public:
    boost::signals2::connection RecordAdded(const boost::function<void(const Record&)>& slot) override {
        return recordAdded_.connect(slot);
    }
    boost::signals2::connection RecordsDeleted(
        const boost::function<void(const std::vector<std::int32_t>&)>& slot) override {
        return recordsDeleted_.connect(slot);
    }
    boost::signals2::connection RecordsCleared(const boost::function<void()>& slot) override {
        return recordsCleared_.connect(slot);
    }

    void RaiseRecordAdded(const Record& record) { recordAdded_(record); }
    void RaiseRecordsDeleted(const std::vector<std::int32_t>& ids) { recordsDeleted_(ids); }
    void RaiseRecordsCleared() { recordsCleared_(); }

  private:
    boost::signals2::signal<void(const Record&)> recordAdded_;
    boost::signals2::signal<void(const std::vector<std::int32_t>&)> recordsDeleted_;
    boost::signals2::signal<void()> recordsCleared_;
};

}  // namespace Detail
}  // namespace CorvaneRealTimeProtectionHistory
