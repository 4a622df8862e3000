#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneGamingMode/Settings.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneGamingMode {

// Gaming mode's signals. Handlers run on the thread that made the change.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // One of the options besides the switch changed.
    virtual boost::signals2::connection OptionsChanged(const boost::function<void()>& handler) = 0;
    // The switch changed (CorvaneGamingMode/Settings.h, named after its Announce); the argument is its new state.
    CORVANE_GAMINGMODE_SETTINGS(CORVANE_SETTING_SIGNALS, _)
};

}  // namespace CorvaneGamingMode
