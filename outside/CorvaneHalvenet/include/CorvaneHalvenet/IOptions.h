#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneHalvenet/Settings.h"
#include "DllHelper/DllObject.h"

namespace CorvaneHalvenet {

// Community threat sharing's settings.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    // The switch of CorvaneHalvenet/Settings.h, its getter and its setter: the setter switches sharing on or off and
    // raises Enabled when that changed it; neither throws.
    CORVANE_HALVENET_SETTINGS(CORVANE_SETTING_VIRTUALS, _)
};

}  // namespace CorvaneHalvenet
