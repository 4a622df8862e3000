#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneGamingMode/IOptions.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneGamingMode {

// The gaming-mode module, an outside library.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // Never empty while the director exists.
    virtual boost::intrusive_ptr<IOptions> Options() = 0;
    // Stop asks the module's work to end and returns at once; Join waits until it has ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
};

}  // namespace CorvaneGamingMode
