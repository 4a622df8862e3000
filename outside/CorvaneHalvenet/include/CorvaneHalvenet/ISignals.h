#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneHalvenet {

// Community threat sharing's signals. Handlers run on the thread that made the change.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // Fired with the new state whenever the switch changes, and only then.
    virtual boost::signals2::connection Enabled(const boost::function<void(bool enabled)>& handler) = 0;
};

}  // namespace CorvaneHalvenet
