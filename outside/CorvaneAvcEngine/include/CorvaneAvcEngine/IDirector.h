#pragma once

#include "CorvaneAvcEngine/IOptions.h"
#include "CorvaneAvcEngine/ISignals.h"
#include "CorvaneCommon/DefinitionsLocationType.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneAvcEngine {

// Behaviour monitoring, an outside library.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // Never empty while the director exists.
    virtual boost::intrusive_ptr<IOptions> Options() = 0;
    // Re-initialises the engine from that definitions folder; never raises.
    virtual void ReloadEngine(CorvaneCommon::DefinitionsLocationType::Enum location) = 0;
    // Never empty while the director exists.
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
};

}  // namespace CorvaneAvcEngine
