#include "CorvaneDesktop/Scan/ScanSchedule.h"

#include "CorvaneDesktop/Shell/Translation.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <algorithm>
#include <cstdio>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

bool Enabled(const std::vector<std::int32_t>& days, std::size_t index) {
    return index < days.size() && days[index] == 1;
}

}  // namespace

boost::posix_time::ptime NextScheduledScan(const ScanSchedule& schedule, const boost::posix_time::ptime& after) {
    using CorvaneScannerScheduler::Period;
    if (schedule.scanTime.is_special() || after.is_special()) return {};
    const boost::posix_time::time_duration timeOfDay = schedule.scanTime.time_of_day();
    boost::gregorian::date day = std::max(schedule.scanTime.date(), after.date());
    // A month without its day is passed over, so a scan on the 31st may be two months away.
    for (int step = 0; step < 400; ++step, day += boost::gregorian::days(1)) {
        const boost::posix_time::ptime candidate(day, timeOfDay);
        if (candidate <= after) continue;
        switch (schedule.period) {
            case Period::Daily:
                return candidate;
            case Period::Weekly:
                if (Enabled(schedule.weekDays, day.day_of_week().as_number())) return candidate;
                break;
            case Period::Monthly:
                if (Enabled(schedule.monthDays, day.day() - 1)) return candidate;
                break;
            default:
                return {};
        }
    }
    return {};
}

std::wstring ScheduledScanText(const boost::posix_time::ptime& moment) {
    if (moment.is_special()) return {};
    static const char* const weekDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    const boost::gregorian::date day = moment.date();
    wchar_t clock[8];
    std::swprintf(clock, 8, L"%02d:%02d", static_cast<int>(moment.time_of_day().hours()),
                  static_cast<int>(moment.time_of_day().minutes()));
    return Translate(weekDays[day.day_of_week().as_number()]) + L" " + std::to_wstring(day.day()) + L" " +
           Translate(months[day.month() - 1]) + L" " + std::to_wstring(day.year()) + L", " + clock;
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
