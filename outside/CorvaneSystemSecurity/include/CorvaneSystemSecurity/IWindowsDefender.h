#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneSystemSecurity {

// The operating system's own antivirus. The suite only ever switches it off once its own real-time protection
// is installed.
class CORVANE_VISIBLE IWindowsDefender : public DllHelper::IDllObject {
  public:
    // Returns once the switch is recorded; raises when it cannot be.
    virtual void Enable(bool enable) = 0;
};

}  // namespace CorvaneSystemSecurity
