#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneAvcEngine {

// Behaviour monitoring's settings.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    // Switches behaviour monitoring on or off and raises Enabled when that changed it; never raises.
    virtual void Enable(bool enable) = 0;
    // Whether behaviour monitoring is on.
    virtual bool Enabled() = 0;
};

}  // namespace CorvaneAvcEngine
