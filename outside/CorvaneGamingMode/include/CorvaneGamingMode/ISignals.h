#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneGamingMode {

// Gaming mode's signals. Handlers run on the thread that made the change.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // One of the options besides the switch changed.
    virtual boost::signals2::connection OptionsChanged(const boost::function<void()>& handler) = 0;
    // The switch changed; the argument is its new state.
    virtual boost::signals2::connection Enabled(const boost::function<void(bool)>& handler) = 0;
};

}  // namespace CorvaneGamingMode
