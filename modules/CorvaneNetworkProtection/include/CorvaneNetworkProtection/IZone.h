#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneNetworkProtection {

// A zone of an adapter's profile.
class CORVANE_VISIBLE IZone : public DllHelper::IDllObject {};

}  // namespace CorvaneNetworkProtection
