#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneEmailProtection {

// E-mail protection's settings.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    // Back to the first-run settings, which switch e-mail protection on.
    virtual void Reset() = 0;
};

}  // namespace CorvaneEmailProtection
