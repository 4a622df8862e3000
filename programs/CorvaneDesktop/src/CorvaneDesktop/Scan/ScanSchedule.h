#pragma once

#include "CorvaneScannerScheduler/NextScan.h"
#include "TimeHelper/Clock.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The days of a schedule as the scheduler's interface lists them (QueryWeekDays, QueryMonthDays): entry i is 1 for
// a day the scan runs on; any other value, and an entry past the days the schedule has, names no day.
template <std::size_t Days>
std::bitset<Days> ReportedDays(const std::vector<std::int32_t>& days) {
    std::bitset<Days> set;
    for (std::size_t day = 0; day < Days && day < days.size(); ++day) set[day] = days[day] == 1;
    return set;
}

// When the scheduled scan next runs after the local time now, in whole seconds as the scheduler's worker reads it:
// the scheduler's own rule (CorvaneScannerScheduler::NextScan) on the desktop's clock. not_a_date_time when the
// schedule never runs.
boost::posix_time::ptime NextScheduledScan(const CorvaneScannerScheduler::ScanTimes& schedule);
// The local time now in whole seconds, on the clock NextScheduledScan reads: a page that named a next scan tells
// from it when that moment has passed.
boost::posix_time::ptime ScheduleNow();

// The clock NextScheduledScan reads; an empty pointer puts the system's back.
void SetScheduleClockForTesting(boost::shared_ptr<const TimeHelper::Clock> clock);

// The moment in the user's words, translated: "Monday 28 December 2026, 12:00".
std::wstring ScheduledScanText(const boost::posix_time::ptime& moment);

}  // namespace Presenter
}  // namespace CorvaneDesktop
