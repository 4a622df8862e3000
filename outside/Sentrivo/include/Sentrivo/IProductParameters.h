#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <string>

namespace Sentrivo {

// What the bridge is told about one of the suite's security products before it is registered or reported.
class CORVANE_VISIBLE IProductParameters : public DllHelper::IDllObject {
  public:
    // The name the security center shows for the product.
    virtual void DisplayName(const std::wstring& name) = 0;
};

}  // namespace Sentrivo
