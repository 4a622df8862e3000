#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneNetworkProtection {

// An application rule of the firewall, as the firewall lists it.
class CORVANE_VISIBLE IRule : public DllHelper::IDllObject {};

}  // namespace CorvaneNetworkProtection
