#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <string>

namespace CorvaneNetworkProtection {

// One network address, kept as given. Only canonical dotted-decimal IPv4 text reaches the firewall; an empty
// address stands for none.
class CORVANE_VISIBLE INetwork : public DllHelper::IDllObject {
  public:
    virtual std::string Address() = 0;
    virtual void Address(const std::string& address) = 0;
};

}  // namespace CorvaneNetworkProtection
