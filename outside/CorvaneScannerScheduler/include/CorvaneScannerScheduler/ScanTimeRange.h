#pragma once

#include <boost/date_time/gregorian/greg_date.hpp>
#include <boost/date_time/posix_time/ptime.hpp>

namespace CorvaneScannerScheduler {

// Whether the scheduler takes `scanTime`: a time from the start of 1970 up to, not including, the start of 2200.
// The wall clock the worker waits on counts nanoseconds from 1970 and ends in April 2262; the bound leaves room for
// the zone's offset and for the year the search for the next scan day may go past the scan time. A time outside it
// is no schedule the machine could keep: it is refused, never stored or waited for.
inline bool IsSchedulableScanTime(const boost::posix_time::ptime& scanTime) {
    if (scanTime.is_special()) return false;
    const boost::posix_time::ptime first(boost::gregorian::date(1970, 1, 1));
    const boost::posix_time::ptime end(boost::gregorian::date(2200, 1, 1));
    return scanTime >= first && scanTime < end;
}

}  // namespace CorvaneScannerScheduler
