#pragma once

#include "CorvaneCommon/DefinitionsLocationType.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneAntiPhishing {

// The online-threats engine.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // Re-initialises the engine from that definitions folder. Failures are logged inside; never raises.
    virtual void ReloadEngine(CorvaneCommon::DefinitionsLocationType::Enum location) = 0;
};

}  // namespace CorvaneAntiPhishing
