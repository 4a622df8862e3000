#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

namespace CorvaneScannerHistory {

// The scan reports of the scan history.
class CORVANE_VISIBLE IReports : public DllHelper::IDllObject {
  public:
    virtual void DeleteAll() = 0;
};

}  // namespace CorvaneScannerHistory
