#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>

namespace CorvaneDefinitionsUpdaterScheduler {

// What the scheduler announces when an option changed; slots run synchronously on the thread that changed it.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    virtual boost::signals2::connection Enabled(const boost::function<void(bool enabled)>& slot) = 0;
    virtual boost::signals2::connection IntervalChanged(const boost::function<void(std::uint64_t hours)>& slot) = 0;
};

}  // namespace CorvaneDefinitionsUpdaterScheduler
