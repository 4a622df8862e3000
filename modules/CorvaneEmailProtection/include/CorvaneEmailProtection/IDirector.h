#pragma once

#include "CorvaneAntiSpam/IDirector.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneEmailProtection/IOptions.h"
#include "CorvaneEmailProtection/IWhiteList.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneEmailProtection {

// E-mail protection.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<IWhiteList> WhiteList() = 0;
    virtual boost::intrusive_ptr<IOptions> Options() = 0;
    // The anti-spam engine it was given.
    virtual boost::intrusive_ptr<CorvaneAntiSpam::IDirector> AntiSpam() = 0;
};

}  // namespace CorvaneEmailProtection
