#pragma once

#include "CorvaneCommon/ScanType.h"
#include "CorvaneScannerScheduler/NextScan.h"
#include "CorvaneScannerScheduler/Period.h"

#include <boost/date_time/gregorian/greg_date.hpp>
#include <boost/date_time/posix_time/posix_time_duration.hpp>
#include <boost/date_time/posix_time/ptime.hpp>

#include <cstdint>

namespace CorvaneScannerScheduler {
namespace Detail {

// The schedule of automatic scans, as the user set it (see IDirector for what it means): when its scans fall due
// (ScanTimes, whose next scan NextScan works out) and what they scan.
struct Schedule : ScanTimes {
    CorvaneCommon::ScanType::Enum scanType = CorvaneCommon::ScanType::Quick;

    // The first-run schedule: off, weekly on Sunday (and on the 1st once monthly), a quick scan at 12:00 of
    // `madeOn`, the day the schedule was first made on this machine (the schedule page shows that day).
    static Schedule FirstRun(const boost::gregorian::date& madeOn);

    bool operator==(const Schedule& other) const;
};

bool IsPeriod(std::int64_t value);
bool IsScanType(std::int64_t value);

// The longest the worker waits at once before it looks at the clock and the schedule again.
const boost::posix_time::time_duration LongestWait = boost::posix_time::hours(1);

// How long to wait from `now` for a scan due at `due` (both local times the calendar holds): the time until then,
// at most LongestWait; zero only when it is due. The result always fits the wall clock's count, however far apart
// the two times are.
boost::posix_time::time_duration WaitFor(const boost::posix_time::ptime& now, const boost::posix_time::ptime& due);

}  // namespace Detail
}  // namespace CorvaneScannerScheduler
