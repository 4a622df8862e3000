#pragma once

#include "CorvaneAntiSpam/IOptions.h"
#include "CorvaneCommon/DefinitionsLocationType.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneAntiSpam {

// The anti-spam engine.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // Re-initialises the engine from that definitions folder. Failures are logged inside; never raises.
    virtual void ReloadDefinitions(CorvaneCommon::DefinitionsLocationType::Enum location) = 0;
    virtual boost::intrusive_ptr<IOptions> Options() = 0;
};

}  // namespace CorvaneAntiSpam
