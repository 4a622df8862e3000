#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneEmailProtection {

// The senders whose mail is never treated as spam.
class CORVANE_VISIBLE IWhiteList : public DllHelper::IDllObject {
  public:
    virtual void Clear() = 0;
};

}  // namespace CorvaneEmailProtection
