#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <string>

namespace CorvaneNetworkProtection {

// A network adapter the firewall knows. Read only: adapters come from the system.
class CORVANE_VISIBLE IAdapter : public DllHelper::IDllObject {
  public:
    // The name its profile is looked up by.
    virtual std::string Name() = 0;

    // The operations the kernel called first keep their places; the others follow them.
    virtual std::wstring FriendlyName() = 0;
    virtual std::wstring Description() = 0;
};

}  // namespace CorvaneNetworkProtection
