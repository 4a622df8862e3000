#pragma once

#include "CorvaneAntiSpam/IDirector.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneEmailProtection/IOptions.h"
#include "CorvaneEmailProtection/ISignals.h"
#include "CorvaneEmailProtection/IWhiteList.h"
#include "CorvaneEmailProtection/Settings.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneEmailProtection {

// E-mail protection. The accessors hand out the objects the director keeps for its whole life.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    // The settings of CorvaneEmailProtection/Settings.h, a getter and a setter each, in row order, through the object
    // that keeps each (its module column): they read, store, throw and signal as that object does.
    CORVANE_EMAILPROTECTION_SETTINGS(CORVANE_SETTING_VIRTUALS, _)
    virtual boost::intrusive_ptr<IOptions> Options() = 0;
    virtual boost::intrusive_ptr<IWhiteList> WhiteList() = 0;
    // The anti-spam engine it was given. The module refuses to be created without one, so it is never empty.
    virtual boost::intrusive_ptr<CorvaneAntiSpam::IDirector> AntiSpam() = 0;
};

}  // namespace CorvaneEmailProtection
