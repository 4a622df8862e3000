#pragma once

#include "CorvaneScannerScheduler/Period.h"

#include <boost/date_time/posix_time/ptime.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The schedule of the automated scan as the scheduler reports it: its start time in local wall-clock time and one
// entry per day (week day 0 is Sunday, month day i is day i + 1), 1 for a day it runs on.
struct ScanSchedule {
    CorvaneScannerScheduler::Period::Enum period = CorvaneScannerScheduler::Period::Weekly;
    boost::posix_time::ptime scanTime;
    std::vector<std::int32_t> weekDays;
    std::vector<std::int32_t> monthDays;
};

// When the scheduled scan next runs after `after`, as the scheduler decides it: at the start time's time of day on
// a day of the period, never before the start time itself. not_a_date_time when the schedule cannot run (no start
// time, or no day of its period within the next 400 days).
boost::posix_time::ptime NextScheduledScan(const ScanSchedule& schedule, const boost::posix_time::ptime& after);

// The moment in the user's words, translated: "Monday 28 December 2026, 12:00".
std::wstring ScheduledScanText(const boost::posix_time::ptime& moment);

}  // namespace Presenter
}  // namespace CorvaneDesktop
