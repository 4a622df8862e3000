#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <string>

namespace CorvaneNetworkProtection {

// One network address of a rule or a zone. Changing it changes this object only; the rule or profile it belongs
// to is applied through the director.
class CORVANE_VISIBLE INetwork : public DllHelper::IDllObject {
  public:
    // The address text as the user gave it; empty means no address. Nothing is checked here.
    virtual std::string Address() = 0;
    virtual void Address(const std::string& ip) = 0;
};

}  // namespace CorvaneNetworkProtection
