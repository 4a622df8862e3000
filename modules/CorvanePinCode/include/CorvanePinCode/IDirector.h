#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>

namespace CorvanePinCode {

// The PIN lock.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual void Reset() = 0;
    // Asks the user to set a PIN up; returns at once.
    virtual void RequestPinCodeSetup() = 0;
    // Stop asks the lock's workers to end and returns at once; Join waits until they have ended. Actions still
    // queued when the worker ends never run.
    virtual void Stop() = 0;
    virtual void Join() = 0;

    // Queues a protected change and returns at once. The lock's action worker runs the queued actions one after
    // the other, in the order they were queued, once the PIN check lets them through (at once while no PIN is
    // set); when the check fails every queued action is dropped. The worker catches what an action throws and
    // goes on with the next one. An action queued after Stop, or into a full queue, is dropped (logged).
    virtual void Execute(const boost::function<void()>& action) = 0;
};

}  // namespace CorvanePinCode
