#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneReset {

// The reset coordinator's signals, raised in this order for every run. Handlers run on the coordinator's worker
// thread, one stage after the other: a stage begins only once every handler of the one before has returned.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // The run has begun.
    virtual boost::signals2::connection ResetStarted(const boost::function<void()>& handler) = 0;
    // Fired while a reset runs; the kernel resets every feature from it, so the coordinator refuses a second
    // reset until the handlers have returned.
    virtual boost::signals2::connection Resetting(const boost::function<void()>& handler) = 0;
    // The run is over, also when a handler of an earlier stage failed.
    virtual boost::signals2::connection ResetFinished(const boost::function<void()>& handler) = 0;
};

}  // namespace CorvaneReset
