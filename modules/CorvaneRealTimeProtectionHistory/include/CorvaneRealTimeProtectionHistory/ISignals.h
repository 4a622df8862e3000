#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneRealTimeProtectionHistory/Record.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneRealTimeProtectionHistory {

// What the history announces. Each operation connects a slot function at the back of its signal's slot list.
// Signals are raised on the thread of the change while it still holds the director's lock: a slot may call the
// director again on that thread, while another thread's call waits until the change is over.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // The record just added, as stored.
    virtual boost::signals2::connection RecordAdded(const boost::function<void(const Record& record)>& slot) = 0;
    // The ids of the records just deleted.
    virtual boost::signals2::connection RecordsDeleted(
        const boost::function<void(const std::vector<std::int32_t>& ids)>& slot) = 0;
    // The whole history was deleted.
    virtual boost::signals2::connection RecordsCleared(const boost::function<void()>& slot) = 0;
};

}  // namespace CorvaneRealTimeProtectionHistory
