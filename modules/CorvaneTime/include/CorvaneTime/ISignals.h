#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneTime {

// The day-change clock's signal. Handlers run on the clock's thread, in the order they were connected.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // Fired after a wait of the clock when the UTC date is no longer the one it noted last.
    virtual boost::signals2::connection NewDay(const boost::function<void()>& handler) = 0;
};

}  // namespace CorvaneTime
