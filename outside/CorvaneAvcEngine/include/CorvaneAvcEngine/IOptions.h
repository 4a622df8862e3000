#pragma once

#include "CorvaneAvcEngine/Settings.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneAvcEngine {

// Behaviour monitoring's settings.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    // The switch of CorvaneAvcEngine/Settings.h, its getter and its setter: the setter switches behaviour monitoring
    // on or off and raises Enabled when that changed it; a switch that cannot be stored throws
    // CorvaneCommon::StoreWriteFailed and raises nothing.
    CORVANE_AVCENGINE_SETTINGS(CORVANE_SETTING_VIRTUALS, _)
};

}  // namespace CorvaneAvcEngine
