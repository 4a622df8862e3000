#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvanePromo {

// The promotion offers.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // Stop asks the periodic re-check worker to end and returns at once; Join waits until it has ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
};

}  // namespace CorvanePromo
