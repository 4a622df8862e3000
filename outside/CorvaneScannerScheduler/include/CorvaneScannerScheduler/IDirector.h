#pragma once

#include "CorvaneCommon/ScanType.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneScannerScheduler/ISignals.h"
#include "CorvaneScannerScheduler/Period.h"
#include "DllHelper/DllObject.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneScannerScheduler {

// The scan scheduler, an outside library: the schedule of automatic scans, kept in the data folder's Options,
// and a worker that starts the scheduled scan through the scanner's director when it falls due.
//
// The schedule: when enabled, a scan of the scheduled type falls due at the scan time's time of day on every
// day of the period (Daily), on each enabled week day (Weekly; day 0 is Sunday ... day 6 Saturday) or on each
// enabled day of the month (Monthly; day 0 is the 1st ... day 30 the 31st, and a month without that day has no
// scan on it), never before the scan time itself. Times are local wall-clock times. A scan that fell due while
// the service was not running is not made up.
//
// Every operation may be called from any thread. The setters store the value and raise its signal only when
// it changed; a value that cannot be stored (a full disk) changes nothing, raises nothing and throws
// CorvaneCommon::StoreWriteFailed with the reason, so whoever asked hears it.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // Back to the module's own first-run schedule (off, weekly on Sunday and on the 1st, quick scan, 12:00); throws
    // as the setters do when it cannot be stored.
    virtual void Reset() = 0;
    // Stop asks the worker to end and returns at once; Join waits until it has ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;

    // The one signals object, the same on every call.
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    virtual void Enable(bool enable) = 0;
    virtual bool Enabled() = 0;
    virtual CorvaneScannerScheduler::Period::Enum Period() = 0;
    // A value outside the module's periods is refused (logged) and changes nothing.
    virtual void Period(CorvaneScannerScheduler::Period::Enum period) = 0;
    virtual CorvaneCommon::ScanType::Enum ScanType() = 0;
    // A value outside the four scan types is refused (logged) and changes nothing.
    virtual void ScanType(CorvaneCommon::ScanType::Enum scanType) = 0;
    virtual boost::posix_time::ptime ScanTime() = 0;
    // A time IsSchedulableScanTime does not take (a special value, a time before 1970 or from 2200 on) is refused
    // (logged) and changes nothing.
    virtual void ScanTime(const boost::posix_time::ptime& scanTime) = 0;
    // A day outside 0-6 (week) or 0-30 (month) is refused (logged) and changes nothing.
    virtual void EnableWeekDay(std::uint64_t day, bool enable) = 0;
    virtual void EnableMonthDay(std::uint64_t day, bool enable) = 0;
    // Replaces the list's contents with one entry per day (7 week days, 31 month days): 1 enabled, 0 not.
    virtual void QueryWeekDays(std::vector<std::int32_t>& days) = 0;
    virtual void QueryMonthDays(std::vector<std::int32_t>& days) = 0;
};

}  // namespace CorvaneScannerScheduler
