#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneNetworkProtection {

// The firewall's signals.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // Fired with the new state when the firewall is switched on or off.
    virtual boost::signals2::connection Enabled(const boost::function<void(bool)>& handler) = 0;
};

}  // namespace CorvaneNetworkProtection
