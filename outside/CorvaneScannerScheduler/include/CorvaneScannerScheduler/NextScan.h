#pragma once

#include "CorvaneScannerScheduler/Period.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <algorithm>
#include <bitset>
#include <cstddef>

namespace CorvaneScannerScheduler {

// What of a schedule decides when its scans fall due. Times are local wall-clock time; bit i of the days is week
// day i (0 Sunday) or month day i + 1.
struct ScanTimes {
    static constexpr std::size_t WeekDays = 7;
    static constexpr std::size_t MonthDays = 31;

    bool enabled = false;
    Period::Enum period = Period::Weekly;
    boost::posix_time::ptime scanTime;
    std::bitset<WeekDays> weekDays;
    std::bitset<MonthDays> monthDays;
};

// When the schedule's scan next falls due strictly after `after`: at the scan time's time of day on a day of the
// period, not before the scan time itself. not_a_date_time when the schedule is off or names no day within the next
// 400 days (no week day or month day enabled, a period the scheduler does not know). The scheduler waits for this
// moment and the desktop shows it, so the two never tell the user different things. Any two times the calendar
// holds give an answer: past the calendar's last day there is no next scan.
inline boost::posix_time::ptime NextScan(const ScanTimes& schedule, const boost::posix_time::ptime& after) {
    if (!schedule.enabled || schedule.scanTime.is_special() || after.is_special()) return {};
    const boost::posix_time::time_duration timeOfDay = schedule.scanTime.time_of_day();
    const boost::gregorian::date last(boost::date_time::max_date_time);
    boost::gregorian::date day = std::max(schedule.scanTime.date(), after.date());
    // A month without its enabled day is skipped, so a monthly scan on the 31st may be two months away; 400 days
    // cover every schedule that names a day at all. The calendar's last day ends the search: the day after it would
    // throw.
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

}  // namespace CorvaneScannerScheduler
