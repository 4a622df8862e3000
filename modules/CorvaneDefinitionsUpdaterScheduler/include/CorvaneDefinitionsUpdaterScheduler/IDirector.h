#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneDefinitionsUpdaterScheduler/IOptions.h"
#include "CorvaneDefinitionsUpdaterScheduler/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneDefinitionsUpdaterScheduler {

// The definitions update scheduler.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<IOptions> Options() = 0;
    // Stop wakes the waiting worker so that it ends, and returns at once; Join waits until it has ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;

    // The one signals object, the same on every call.
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
};

}  // namespace CorvaneDefinitionsUpdaterScheduler
