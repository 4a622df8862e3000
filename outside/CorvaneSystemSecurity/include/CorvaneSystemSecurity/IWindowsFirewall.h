#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneSystemSecurity {

// The operating system's own firewall. The suite only ever switches it off once its own firewall is installed.
class CORVANE_VISIBLE IWindowsFirewall : public DllHelper::IDllObject {
  public:
    // Returns once the switch is recorded; raises when it cannot be.
    virtual void Enable(bool enable) = 0;
};

}  // namespace CorvaneSystemSecurity
