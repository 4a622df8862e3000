/*
 * Declares the entry point to the scan history: callers go through it to the report collection,
 * which can delete all reports.
 */
#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneScannerHistory/IReports.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneScannerHistory {

// The scan history.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<IReports> Reports() = 0;
};

}  // namespace CorvaneScannerHistory
