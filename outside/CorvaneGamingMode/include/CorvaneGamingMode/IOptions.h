#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneGamingMode/Settings.h"
#include "DllHelper/DllObject.h"

namespace CorvaneGamingMode {

// Gaming mode's settings. Every setter keeps its value across restarts; a value that cannot be stored changes
// nothing, raises no signal and throws CorvaneCommon::StoreWriteFailed with the reason.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    // Whether the suite's notifications stay quiet while gaming mode is on (on by default).
    virtual void SuppressNotifications(bool suppress) = 0;
    virtual bool SuppressNotifications() = 0;
    // Whether scheduled scans wait while gaming mode is on (on by default).
    virtual void PostponeScheduledScans(bool postpone) = 0;
    virtual bool PostponeScheduledScans() = 0;
    // The switch of CorvaneGamingMode/Settings.h, its getter and its setter.
    CORVANE_GAMINGMODE_SETTINGS(CORVANE_SETTING_VIRTUALS, _)
};

}  // namespace CorvaneGamingMode
