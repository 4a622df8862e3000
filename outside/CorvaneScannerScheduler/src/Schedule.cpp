#include "Schedule.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <algorithm>

namespace CorvaneScannerScheduler {
namespace Detail {

Schedule Schedule::FirstRun(const boost::gregorian::date& madeOn) {
    Schedule schedule;
    schedule.scanTime = boost::posix_time::ptime(madeOn, boost::posix_time::hours(12));
    schedule.weekDays.set(0);
    schedule.monthDays.set(0);
    return schedule;
}

bool Schedule::operator==(const Schedule& other) const {
    return enabled == other.enabled && period == other.period && scanType == other.scanType &&
           scanTime == other.scanTime && weekDays == other.weekDays && monthDays == other.monthDays;
}

bool IsPeriod(std::int64_t value) { return value >= Period::Daily && value <= Period::Monthly; }

bool IsScanType(std::int64_t value) {
    return value >= CorvaneCommon::ScanType::Quick && value <= CorvaneCommon::ScanType::ContextMenu;
}

boost::posix_time::time_duration WaitFor(const boost::posix_time::ptime& now, const boost::posix_time::ptime& due) {
    if (now.is_special() || due.is_special() || due <= now) return boost::posix_time::time_duration(0, 0, 0);
    // The difference of two calendar times fits boost's 64-bit microseconds (some 290,000 years); only the sum with
    // the wall clock's nanoseconds could overflow, so it is cut before it is added.
    const boost::posix_time::time_duration left = due - now;
    return left < LongestWait ? left : LongestWait;
}

}  // namespace Detail
}  // namespace CorvaneScannerScheduler
