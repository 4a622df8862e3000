#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneTime/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneTime {

// The day-change clock. It runs from the director's creation on.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // The same object at every call.
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    // Stop asks the clock thread to end and returns at once; Join waits until it has ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
};

}  // namespace CorvaneTime
