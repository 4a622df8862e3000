#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneFeedback {

// The feedback form sender.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // Stop asks the send worker to end and returns at once; Join waits until it has ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
};

}  // namespace CorvaneFeedback
