#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <cstdint>

namespace CorvaneEmailProtection {

// E-mail protection's settings.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    // Stores the switch and raises Enabled with it; when it cannot be stored nothing is announced, so the
    // switch the module acts on and the stored one never part, and CorvaneCommon::StoreWriteFailed tells the caller.
    virtual void EmailProtectionEnable(bool enable) = 0;
    // The stored switch; on when nothing is stored.
    virtual bool EmailProtectionEnabled() = 0;
    // The user interface's locale id, kept in memory only (0 until set).
    virtual std::int32_t CurrentLocale() = 0;
    virtual void CurrentLocale(std::int32_t locale) = 0;
    // Back to the first-run settings, which switch e-mail protection on (through EmailProtectionEnable, so the
    // Enabled signal follows).
    virtual void Reset() = 0;
};

}  // namespace CorvaneEmailProtection
