#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneAntiSpam {

// The anti-spam settings.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    // Back to the first-run settings.
    virtual void Reset() = 0;
};

}  // namespace CorvaneAntiSpam
