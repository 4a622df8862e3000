#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneScanner {

// The on-demand scan.
class CORVANE_VISIBLE IScanner : public DllHelper::IDllObject {
  public:
    // Asks a running scan to end (resuming a paused one so that it can) and returns at once.
    virtual void Stop() = 0;
    // Waits for the scan thread; returns at once when none runs.
    virtual void Join() = 0;
};

}  // namespace CorvaneScanner
