#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneDefinitionsUpdaterScheduler/Settings.h"
#include "DllHelper/DllObject.h"

#include <cstdint>

namespace CorvaneDefinitionsUpdaterScheduler {

// The automatic update schedule. Each setter stores the value and raises its signal when it changed; a value the
// store refuses changes nothing, raises nothing and throws CorvaneCommon::StoreWriteFailed with the reason.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    // The settings of CorvaneDefinitionsUpdaterScheduler/Settings.h, a getter and a setter each, in row order: the
    // switch, and the hours between two automatic updates.
    CORVANE_DEFINITIONSUPDATERSCHEDULER_SETTINGS(CORVANE_SETTING_VIRTUALS, _)
};

}  // namespace CorvaneDefinitionsUpdaterScheduler
