#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvanePinCode {

// The PIN lock.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual void Reset() = 0;
    // Asks the user to set a PIN up; returns at once.
    virtual void RequestPinCodeSetup() = 0;
    // Stop asks the lock's workers to end and returns at once; Join waits until they have ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
};

}  // namespace CorvanePinCode
