// When a schedule's next scan falls due.

#include "Schedule.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <string>
#include <vector>

namespace ScannerSchedulerTests {
namespace {

using CorvaneScannerScheduler::Period;
using CorvaneScannerScheduler::Detail::NextScan;
using CorvaneScannerScheduler::Detail::Schedule;

boost::posix_time::ptime Time(const std::string& text) { return boost::posix_time::from_iso_string(text); }

Schedule Make(Period::Enum period, const std::string& scanTime, std::vector<std::size_t> weekDays = {},
              std::vector<std::size_t> monthDays = {}) {
    Schedule schedule;
    schedule.enabled = true;
    schedule.period = period;
    schedule.scanTime = Time(scanTime);
    for (std::size_t day : weekDays) schedule.weekDays.set(day);
    for (std::size_t day : monthDays) schedule.monthDays.set(day);
    return schedule;
}

TEST(NextScan, FallsDueAtTheScanTimesTimeOfDayOnTheDaysOfThePeriod) {
    struct Case {
        const char* what;
        Schedule schedule;
        const char* after;
        const char* expected;  // empty: never
    };
    // 2024-05-05 is a Sunday.
    const Case cases[] = {
        {"daily, later today", Make(Period::Daily, "20020131T120000"), "20240505T080000", "20240505T120000"},
        {"daily, exactly at the time: the next day", Make(Period::Daily, "20020131T120000"), "20240505T120000",
         "20240506T120000"},
        {"daily, a second after", Make(Period::Daily, "20020131T120000"), "20240505T120001", "20240506T120000"},
        {"daily, not before the scan time's own date", Make(Period::Daily, "20240601T093000"), "20240505T080000",
         "20240601T093000"},
        {"weekly on Sunday, from Sunday after the time", Make(Period::Weekly, "20020131T120000", {0}),
         "20240505T130000", "20240512T120000"},
        {"weekly on Wednesday and Friday", Make(Period::Weekly, "20020131T220000", {3, 5}), "20240505T000000",
         "20240508T220000"},
        {"weekly on Saturday", Make(Period::Weekly, "20020131T000000", {6}), "20240505T000000", "20240511T000000"},
        {"weekly without a day", Make(Period::Weekly, "20020131T120000"), "20240505T000000", ""},
        {"monthly on the 1st", Make(Period::Monthly, "20020131T120000", {}, {0}), "20240505T000000", "20240601T120000"},
        {"monthly on the 31st skips June", Make(Period::Monthly, "20020131T120000", {}, {30}), "20240601T000000",
         "20240731T120000"},
        {"monthly on the 29th in a leap February", Make(Period::Monthly, "20020131T120000", {}, {28}),
         "20240201T000000", "20240229T120000"},
        {"monthly on the 30th skips February", Make(Period::Monthly, "20020131T120000", {}, {29}), "20230201T000000",
         "20230330T120000"},
        {"monthly without a day", Make(Period::Monthly, "20020131T120000"), "20240505T000000", ""},
        {"seconds of the scan time count", Make(Period::Daily, "20020131T120030"), "20240505T120000",
         "20240505T120030"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const boost::posix_time::ptime next = NextScan(c.schedule, Time(c.after));
        if (*c.expected)
            EXPECT_EQ(boost::posix_time::to_iso_string(next), c.expected);
        else
            EXPECT_TRUE(next.is_not_a_date_time()) << boost::posix_time::to_iso_string(next);
    }
}

TEST(NextScan, AScheduleThatIsOffOrHasNoTimeNeverFallsDue) {
    Schedule off = Make(Period::Daily, "20020131T120000");
    off.enabled = false;
    EXPECT_TRUE(NextScan(off, Time("20240505T080000")).is_not_a_date_time());
    Schedule timeless = Make(Period::Daily, "20020131T120000");
    timeless.scanTime = boost::posix_time::ptime(boost::posix_time::not_a_date_time);
    EXPECT_TRUE(NextScan(timeless, Time("20240505T080000")).is_not_a_date_time());
}

}  // namespace
}  // namespace ScannerSchedulerTests
