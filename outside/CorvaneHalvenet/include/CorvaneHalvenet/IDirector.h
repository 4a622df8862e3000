#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneHalvenet/IOptions.h"
#include "CorvaneHalvenet/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneHalvenet {

// Community threat sharing, an outside library. The scanner receives it at creation.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // Stop asks the module's work to end and returns at once; Join waits until it has ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
    // Never empty while the director exists.
    virtual boost::intrusive_ptr<IOptions> Options() = 0;
    // Never empty while the director exists.
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
};

}  // namespace CorvaneHalvenet
