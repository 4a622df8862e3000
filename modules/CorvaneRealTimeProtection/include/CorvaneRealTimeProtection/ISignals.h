#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneRealTimeProtection {

// Real-time protection's signals.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // Fired with the new state when protection is switched on or off, on the thread that applies the change.
    virtual boost::signals2::connection Enabled(const boost::function<void(bool)>& handler) = 0;
};

}  // namespace CorvaneRealTimeProtection
