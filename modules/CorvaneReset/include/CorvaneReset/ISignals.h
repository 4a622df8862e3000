#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneReset {

// The reset coordinator's signals. Handlers run on the coordinator's worker thread.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // Fired while a reset runs; the kernel resets every feature from it, so the coordinator refuses a second
    // reset until the handlers have returned.
    virtual boost::signals2::connection Resetting(const boost::function<void()>& handler) = 0;
};

}  // namespace CorvaneReset
