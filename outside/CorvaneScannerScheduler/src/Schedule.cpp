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

boost::posix_time::ptime NextScan(const Schedule& schedule, const boost::posix_time::ptime& after) {
    if (!schedule.enabled || schedule.scanTime.is_special() || after.is_special()) return {};
    const boost::posix_time::time_duration timeOfDay = schedule.scanTime.time_of_day();
    const boost::gregorian::date last(boost::date_time::max_date_time);
    boost::gregorian::date day = std::max(schedule.scanTime.date(), after.date());
    // A month without its enabled day is skipped, so a monthly scan on the 31st may be two months away; 400
    // days cover every schedule that names a day at all. The calendar's last day ends the search: the day after it
    // would throw.
    for (int step = 0; step < 400; ++step) {
        const boost::posix_time::ptime candidate(day, timeOfDay);
        if (candidate > after) {
            switch (schedule.period) {
                case Period::Daily:
                    return candidate;
                case Period::Weekly:
                    if (schedule.weekDays.test(day.day_of_week().as_number())) return candidate;
                    break;
                case Period::Monthly:
                    if (schedule.monthDays.test(day.day() - 1)) return candidate;
                    break;
            }
        }
        if (day == last) break;
        day += boost::gregorian::days(1);
    }
    return {};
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
