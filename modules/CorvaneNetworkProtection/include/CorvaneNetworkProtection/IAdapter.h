#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <string>

namespace CorvaneNetworkProtection {

// A network adapter the firewall knows, as it was when it was listed.
class CORVANE_VISIBLE IAdapter : public DllHelper::IDllObject {
  public:
    // The name its profile is looked up by.
    virtual std::string Name() = 0;
    virtual std::wstring FriendlyName() = 0;
    virtual std::wstring Description() = 0;
};

}  // namespace CorvaneNetworkProtection
