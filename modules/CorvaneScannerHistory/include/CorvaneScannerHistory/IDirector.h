#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneScannerHistory/IReports.h"
#include "CorvaneScannerHistory/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace CorvaneScannerHistory {

// The scan history: the reports of the on-demand scans with their detections, in History/Scanner.db. The
// director holds the only strong reference to the database connection; objects handed out keep working after
// the director is gone, and then every operation fails with "No session".
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // The one report collection, the same object on every call; none while the store is kept closed.
    virtual boost::intrusive_ptr<IReports> Reports() = 0;
    // The one signals object, the same object on every call.
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    // Room kept on the history's disk for a failed scan's last writes: KeepReserve makes it while there is room
    // (false when there is none), ReleaseReserve gives it back for those writes (false when there was none).
    virtual bool KeepReserve() { return false; }
    virtual bool ReleaseReserve() { return false; }
    // Why the store is kept closed, in the words its users are told ("the scan history could not be brought up to date
    // (the service's data disk is full): ..."): its opening could not bring it up to date, so the history reads and
    // records nothing until an opening does. Empty while it is open.
    virtual std::string Closed() { return std::string(); }
};

}  // namespace CorvaneScannerHistory
