#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneGamingMode {

// Gaming mode's settings.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    // Switches gaming mode on or off; never raises.
    virtual void Enable(bool enable) = 0;
};

}  // namespace CorvaneGamingMode
