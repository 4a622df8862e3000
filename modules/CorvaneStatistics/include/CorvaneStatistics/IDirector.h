#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneStatistics {

// Usage-activity tracking.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // Starts the tracking worker and returns at once.
    virtual void Start() = 0;
    // Stop asks the worker to end and returns at once; Join waits until it has ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
};

}  // namespace CorvaneStatistics
