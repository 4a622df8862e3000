/*
 * Finds when a schedule next runs and puts that moment into words. Both time functions read one
 * replaceable clock behind a mutex, so a page comparing ScheduleNow with NextScheduledScan
 * compares like with like.
 */
#include "CorvaneDesktop/Scan/ScanSchedule.h"

#include "CorvaneDesktop/Shell/Translation.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdio>
#include <mutex>
#include <utility>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

std::mutex ScanScheduleClockMutex;
boost::shared_ptr<const TimeHelper::Clock> ScanScheduleTestClock;

// Returns a copy of the pointer taken under the lock, so the clock outlives the reading even if it
// is replaced meanwhile.
boost::shared_ptr<const TimeHelper::Clock> ScanScheduleClock() {
    std::lock_guard<std::mutex> lock(ScanScheduleClockMutex);
    return ScanScheduleTestClock ? ScanScheduleTestClock : TimeHelper::Clock::System();
}

}  // namespace

boost::posix_time::ptime ScheduleNow() {
    const boost::shared_ptr<const TimeHelper::Clock> clock = ScanScheduleClock();
    // The scheduler keeps local wall-clock time, and falls due on whole seconds.
    return TimeHelper::WholeSeconds(TimeHelper::ToLocalTime(*clock, clock->Now()));
}

boost::posix_time::ptime NextScheduledScan(const CorvaneScannerScheduler::ScanTimes& schedule) {
    return CorvaneScannerScheduler::NextScan(schedule, ScheduleNow());
}

void SetScheduleClockForTesting(boost::shared_ptr<const TimeHelper::Clock> clock) {
    std::lock_guard<std::mutex> lock(ScanScheduleClockMutex);
    ScanScheduleTestClock = std::move(clock);
}

std::wstring ScheduledScanText(const boost::posix_time::ptime& moment) {
    // A schedule that never runs gives not_a_date_time, which has no date to take apart; its text
    // is empty.
    if (moment.is_special()) return {};
    static const char* const weekDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    const boost::gregorian::date day = moment.date();
    wchar_t clock[8];
    std::swprintf(clock, 8, L"%02d:%02d", static_cast<int>(moment.time_of_day().hours()),
                  static_cast<int>(moment.time_of_day().minutes()));
    // day_of_week counts from Sunday as 0, as the array does, but months count from 1: December is
    // 12 and picks index 11. Only the names are translated; the order of the parts is fixed.
    return Translate(weekDays[day.day_of_week().as_number()]) + L" " + std::to_wstring(day.day()) + L" " +
           Translate(months[day.month() - 1]) + L" " + std::to_wstring(day.year()) + L", " + clock;
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
