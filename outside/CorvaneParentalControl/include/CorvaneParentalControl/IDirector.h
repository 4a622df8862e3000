#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneParentalControl {

// Parental control, an outside library. Web protection receives it and hands it back to the kernel.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // Back to the module's own first-run presets; never raises.
    virtual void Reset() = 0;
    // Stop asks the module's work to end and returns at once; Join waits until it has ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
};

}  // namespace CorvaneParentalControl
