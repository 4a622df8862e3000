#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneDefinitionsUpdaterScheduler/Settings.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>

namespace CorvaneDefinitionsUpdaterScheduler {

// What the scheduler announces when an option changed; slots run synchronously on the thread that changed it.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    // Each setting's (CorvaneDefinitionsUpdaterScheduler/Settings.h), named after its Announce, with the new value.
    CORVANE_DEFINITIONSUPDATERSCHEDULER_SETTINGS(CORVANE_SETTING_SIGNALS, _)
};

}  // namespace CorvaneDefinitionsUpdaterScheduler
