#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneScannerHistory/IReports.h"
#include "CorvaneScannerHistory/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneScannerHistory {

// The scan history: the reports of the on-demand scans with their detections, in History/Scanner.db. The
// director holds the only strong reference to the database connection; objects handed out keep working after
// the director is gone, and then every operation fails with "No session".
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // The one report collection, the same object on every call.
    virtual boost::intrusive_ptr<IReports> Reports() = 0;
    // The one signals object, the same object on every call.
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
};

}  // namespace CorvaneScannerHistory
