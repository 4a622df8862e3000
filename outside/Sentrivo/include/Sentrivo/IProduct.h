#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace Sentrivo {

// One of the suite's products as the security center knows it. No operation raises; each result is true when
// the security center accepted the change.
class CORVANE_VISIBLE IProduct : public DllHelper::IDllObject {
  public:
    virtual bool Register() = 0;
    virtual bool Unregister() = 0;
    // Reports the product on. The antivirus and antispyware products also report whether their definitions
    // are up to date; the firewall has no definitions and ignores the flag.
    virtual bool SwitchOn(bool definitionsUpToDate = true) = 0;
    virtual bool SwitchOff() = 0;
};

}  // namespace Sentrivo
