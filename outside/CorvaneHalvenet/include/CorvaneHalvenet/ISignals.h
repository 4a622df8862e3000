#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneHalvenet/Settings.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneHalvenet {

// Community threat sharing's signals. Handlers run on the thread that made the change.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // Fired with the new state whenever the switch changes, and only then (CorvaneHalvenet/Settings.h, named after
    // its Announce).
    CORVANE_HALVENET_SETTINGS(CORVANE_SETTING_SIGNALS, _)
};

}  // namespace CorvaneHalvenet
