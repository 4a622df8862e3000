// When a schedule's next scan falls due (the rule the scheduler and the desktop share, NextScan.h).

#include "Schedule.h"

#include <gtest/gtest.h>

#include "CorvaneScannerScheduler/ScanTimeRange.h"
#include "TimeHelper/Clock.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <bitset>
#include <chrono>
#include <cstdint>
#include <random>

#include <string>
#include <vector>

namespace ScannerSchedulerTests {
namespace {

using CorvaneScannerScheduler::NextScan;
using CorvaneScannerScheduler::Period;
using CorvaneScannerScheduler::Detail::LongestWait;
using CorvaneScannerScheduler::Detail::Schedule;
using CorvaneScannerScheduler::Detail::WaitFor;

// Throws on a text that names no time the calendar holds, so a mistyped constant fails its test.
boost::posix_time::ptime Time(const std::string& text) { return boost::posix_time::from_iso_string(text); }

// Days are bit positions counted from zero: week day 0 is Sunday and 6 Saturday, month day 0 is
// the 1st and 30 the 31st. A position past the end of the set throws.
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

// The next scan is strictly later than the time asked about, so asking at 12:00:00 for a 12:00
// schedule gives the next day. The date of the scan time is a lower bound, also for a daily
// schedule. A month that lacks the chosen day is passed over, not shortened: the 31st, asked on 1
// June, gives 31 July. With several days the nearest wins: from Sunday 5 May, Wednesday the 8th
// comes before Friday the 10th.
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
        // Looks at the first character, so an empty text takes the other branch, where the answer
        // must be not_a_date_time.
        if (*c.expected)
            EXPECT_EQ(boost::posix_time::to_iso_string(next), c.expected);
        else
            EXPECT_TRUE(next.is_not_a_date_time()) << boost::posix_time::to_iso_string(next);
    }
}

// Either schedule would otherwise fall due at noon of the same day, so the empty answer can only
// come from the one thing each case changes.
TEST(NextScan, AScheduleThatIsOffOrHasNoTimeNeverFallsDue) {
    Schedule off = Make(Period::Daily, "20020131T120000");
    off.enabled = false;
    EXPECT_TRUE(NextScan(off, Time("20240505T080000")).is_not_a_date_time());
    Schedule timeless = Make(Period::Daily, "20020131T120000");
    timeless.scanTime = boost::posix_time::ptime(boost::posix_time::not_a_date_time);
    EXPECT_TRUE(NextScan(timeless, Time("20240505T080000")).is_not_a_date_time());
}

// Every time the scan-time text can name, from the first day the calendar holds to its last microsecond.
class AnyTime {
  public:
    // A fixed seed repeats the same draws with the same standard library, so a failing round can
    // be run again.
    explicit AnyTime(std::uint32_t seed) : random_(seed) {}

    // The edges are built on the first draw, when First and Last already have their values.
    boost::posix_time::ptime operator()() {
        // Half the draws near the ends and the clock's own limits, where an overflow would show first.
        static const boost::posix_time::ptime edges[] = {First,
                                                         Last,
                                                         Time("19700101T000000"),
                                                         Time("21991231T235959"),
                                                         Time("22000101T000000"),
                                                         Time("22620411T234716"),
                                                         Time("22620412T000000"),
                                                         Time("29991231T120000"),
                                                         Time("16770921T001245")};
        if (random_() % 2 == 0) {
            const auto& edge = edges[random_() % (sizeof edges / sizeof edges[0])];
            // Up to 100 seconds either way, in microseconds. The remainder is made signed before
            // the subtraction; unsigned, a small one would wrap to a huge number.
            const std::int64_t jitter = static_cast<std::int64_t>(random_() % 200000001) - 100000000;
            const boost::posix_time::ptime moved = edge + boost::posix_time::microseconds(jitter);
            // Around First and Last the jitter can leave the calendar. Clamping keeps the draw
            // valid and makes the exact ends common: about half the draws around First give First
            // itself.
            return moved < First ? First : moved > Last ? Last : moved;
        }
        // Both bounds are inclusive, so Last can be drawn. The span of some 8,600 years is about
        // 2.7e17 microseconds, well within 64 bits.
        std::uniform_int_distribution<std::int64_t> offset(0, (Last - First).total_microseconds());
        return First + boost::posix_time::microseconds(offset(random_));
    }

    // Handed out by reference: other random choices of a test advance the same sequence, so adding
    // or moving one changes the draws after it.
    std::mt19937_64& Random() { return random_; }

    static const boost::posix_time::ptime First;
    static const boost::posix_time::ptime Last;

  private:
    std::mt19937_64 random_;
};

const boost::posix_time::ptime AnyTime::First = Time("14000101T000000");
// Six digits of fraction, because a ptime counts microseconds here; one more would be the year
// 10000.
const boost::posix_time::ptime AnyTime::Last = Time("99991231T235959.999999");

// AnyTime draws between these two ends. The first refused text lies one second before First.
TEST(ScanTimeArithmetic, TheEndsOfTheTextsRangeAreWhatTheCalendarHolds) {
    EXPECT_EQ(boost::posix_time::from_iso_string("14000101T000000"), AnyTime::First);
    EXPECT_EQ(boost::posix_time::from_iso_string("99991231T235959.999999"), AnyTime::Last);
    EXPECT_ANY_THROW(boost::posix_time::from_iso_string("13991231T235959"));
    EXPECT_ANY_THROW(boost::posix_time::from_iso_string("100000101T000000"));
}

TEST(ScanTimeArithmetic, NoWaitForAFutureTimeEndsAtOnceOrOverflowsTheClock) {
    AnyTime any(20240505);
    // Read once, so all rounds measure their deadline from the same moment.
    const TimeHelper::Clock::WallTime wallNow = std::chrono::system_clock::now();
    for (int round = 0; round < 200000; ++round) {
        const boost::posix_time::ptime now = any();
        const boost::posix_time::ptime due = any();
        // The wait may be shorter than the time left but never longer: a scan due in one second
        // must not be slept past, and one due in centuries is cut to LongestWait, after which the
        // worker looks again.
        const boost::posix_time::time_duration wait = WaitFor(now, due);
        SCOPED_TRACE(boost::posix_time::to_iso_string(now) + " until " + boost::posix_time::to_iso_string(due));
        if (due > now) {
            // A zero wait for a time still to come would have the worker spin instead of sleep.
            ASSERT_GT(wait, boost::posix_time::time_duration(0, 0, 0));
            ASSERT_LE(wait, LongestWait);
            ASSERT_LE(wait, due - now);
            // What the worker adds to the wall clock: a deadline after now, within the clock's count.
            const auto deadline = wallNow + std::chrono::microseconds(wait.total_microseconds());
            // Where the system clock counts nanoseconds in 64 bits, it ends in the year 2262. An
            // uncut wait until 9999 would overflow the sum and could give a deadline in the past.
            ASSERT_GT(deadline, wallNow);
            ASSERT_LE(deadline - wallNow, std::chrono::hours(1));
        } else {
            // Due now or overdue means exactly zero, not a negative duration.
            ASSERT_EQ(wait, boost::posix_time::time_duration(0, 0, 0));
        }
    }
}

TEST(ScanTimeArithmetic, EveryScheduleOverTheWholeCalendarGivesALaterScanOrNone) {
    AnyTime any(31122999);
    for (int round = 0; round < 20000; ++round) {
        Schedule schedule;
        schedule.enabled = true;
        // Relies on the three periods having consecutive values that start at Daily.
        schedule.period = static_cast<Period::Enum>(Period::Daily + any.Random()() % 3);
        schedule.scanTime = TimeHelper::WholeSeconds(any());
        // The set keeps the low bits of the draw, as many as it has days. Now and then none is
        // set, and a weekly schedule then has no next scan.
        schedule.weekDays = std::bitset<Schedule::WeekDays>(any.Random()());
        schedule.monthDays = std::bitset<Schedule::MonthDays>(any.Random()());
        // A quarter of the rounds ask from the last microsecond of the calendar. Nothing can
        // follow it, so the search has to end with no date instead of throwing as it steps past
        // the end.
        const boost::posix_time::ptime after = any.Random()() % 4 == 0 ? AnyTime::Last : any();
        SCOPED_TRACE(boost::posix_time::to_iso_string(schedule.scanTime) + " after " +
                     boost::posix_time::to_iso_string(after));
        boost::posix_time::ptime next;
        ASSERT_NO_THROW(next = NextScan(schedule, after));
        // No next scan is a valid answer, and the comparisons below would mean nothing for it.
        if (next.is_not_a_date_time()) continue;
        ASSERT_GT(next, after);
        ASSERT_GE(next, schedule.scanTime);
        // The search moves the date only; the time of day comes through unchanged.
        ASSERT_EQ(next.time_of_day(), schedule.scanTime.time_of_day());
        // Joins the two rules: a scan NextScan has just given is never overdue at the time it was
        // asked from.
        ASSERT_GT(WaitFor(after, next), boost::posix_time::time_duration(0, 0, 0));
    }
}

// The first moment of 1970 is taken and the first of 2200 is not; the cases one second before each
// show that both limits are exact.
TEST(ScanTimeArithmetic, TheSchedulerTakesTimesFrom1970UpToThe22ndCentury) {
    const struct {
        const char* time;
        bool taken;
    } cases[] = {
        {"19691231T235959", false}, {"19700101T000000", true},  {"20240505T120000", true},  {"21991231T235959", true},
        {"22000101T000000", false}, {"22620412T000000", false}, {"29991231T120000", false}, {"99991231T235959", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CorvaneScannerScheduler::IsSchedulableScanTime(Time(c.time)), c.taken) << c.time;
    // A default ptime is not_a_date_time. Like infinity below it has no calendar date, so both
    // must be refused although neither is an ordinary time out of range.
    EXPECT_FALSE(CorvaneScannerScheduler::IsSchedulableScanTime(boost::posix_time::ptime()));
    EXPECT_FALSE(
        CorvaneScannerScheduler::IsSchedulableScanTime(boost::posix_time::ptime(boost::posix_time::pos_infin)));
}

}  // namespace
}  // namespace ScannerSchedulerTests
