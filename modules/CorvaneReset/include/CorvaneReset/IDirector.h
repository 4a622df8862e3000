#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneReset/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneReset {

// The reset coordinator.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // The same object at every call.
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    // Starts a reset run on the coordinator's worker unless one is in progress (that request is logged and
    // dropped); never waits for the run.
    virtual void Start() = 0;
    // Runs a reset on the calling thread, the three stages as a started run raises them, and returns once
    // ResetFinished was raised. Throws, without a run, while one is in progress ("a reset is already in
    // progress"); throws what the first Resetting handler threw, once the run ended ("the reset could not be made
    // in full: <the handler's words>"), so whoever asked hears that settings were left as they were.
    virtual void ResetNow() = 0;
    // Stop asks the worker to end and returns at once; Join waits until it has ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
};

}  // namespace CorvaneReset
