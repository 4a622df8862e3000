#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneHalvenet {

// Community threat sharing's settings.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    // Switches sharing on or off and raises Enabled when that changed it; never raises.
    virtual void Enable(bool enable) = 0;
    // Whether sharing is on.
    virtual bool Enabled() = 0;
};

}  // namespace CorvaneHalvenet
