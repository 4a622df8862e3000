#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneScanner {

// The clean-up of a finished scan's detections.
class CORVANE_VISIBLE ICleaner : public DllHelper::IDllObject {
  public:
    // Asks a running clean-up to end and returns at once.
    virtual void Stop() = 0;
    // Waits for the clean-up thread; returns at once when none runs.
    virtual void Join() = 0;
};

}  // namespace CorvaneScanner
