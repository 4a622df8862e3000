#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneRealTimeProtectionHistory {

// The history of real-time detections and of the behaviour engine's findings.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // Empties the history.
    virtual void DeleteAllRecords() = 0;
};

}  // namespace CorvaneRealTimeProtectionHistory
