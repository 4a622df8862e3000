#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneAntiRootkitEngine {

// The anti-rootkit engine. The kernel only hands it to the scanner.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {};

}  // namespace CorvaneAntiRootkitEngine
