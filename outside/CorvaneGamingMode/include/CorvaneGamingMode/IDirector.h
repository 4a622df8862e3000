#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneGamingMode/IOptions.h"
#include "CorvaneGamingMode/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneGamingMode {

// The gaming-mode module, an outside library.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // The same object at every call.
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    // Never empty while the director exists.
    virtual boost::intrusive_ptr<IOptions> Options() = 0;
    // Stop asks the module's work to end and returns at once; Join waits until it has ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
};

}  // namespace CorvaneGamingMode
