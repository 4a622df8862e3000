#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneQuarantine {

// What the quarantine's jobs announce. Each operation connects a slot at the back of its signal and returns the
// connection. Slots run synchronously on the worker thread of the job that raises the signal; a slot that blocks
// holds that job (and keeps its worker busy) until it returns.

class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // These records left the store (deleted or restored). A long job raises it in batches as it goes.
    virtual boost::signals2::connection RecordsDeleted(
        const boost::function<void(const std::vector<std::wstring>& ids)>& slot) = 0;
    // A delete-all job emptied the store.
    virtual boost::signals2::connection AllRecordsDeleted(const boost::function<void()>& slot) = 0;
    // The number of records a count job found; raised once per count job, whatever happened.
    virtual boost::signals2::connection TotalRecordsCount(const boost::function<void(std::uint64_t count)>& slot) = 0;
};

}  // namespace CorvaneQuarantine
