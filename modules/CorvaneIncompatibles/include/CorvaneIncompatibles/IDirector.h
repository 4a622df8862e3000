#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneIncompatibles {

// The list of installed products that conflict with the suite. The kernel only creates it.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {};

}  // namespace CorvaneIncompatibles
