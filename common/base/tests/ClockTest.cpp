// The shared clock: the system clock's waits end at once on an interruption or a notification, the conversions
// keep the moment, and the test clock lets waits end only when it is moved the way each wait counts time.
#include "CorvaneTestSupport/TestClock.h"
#include "TimeHelper/Clock.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <chrono>

namespace {

using namespace std::chrono_literals;
using TimeHelper::Clock;

// Runs `wait` on a boost thread, lets it start, interrupts it and returns how long the thread took to leave.
template <class Wait>
std::chrono::milliseconds InterruptedAfterStart(Wait wait) {
    std::atomic<bool> interrupted{false};
    boost::thread waiter([&] {
        try {
            wait();
        } catch (const boost::thread_interrupted&) {
            interrupted = true;
        }
    });
    boost::this_thread::sleep_for(boost::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    waiter.interrupt();
    waiter.join();
    EXPECT_TRUE(interrupted);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

TEST(SystemClock, EveryWaitEndsAtOnceWhenItsThreadIsInterrupted) {
    const auto clock = Clock::System();
    boost::mutex mutex;
    boost::condition_variable changed;
    EXPECT_LT(InterruptedAfterStart([&] { clock->Sleep(1h); }), 5s);
    EXPECT_LT(InterruptedAfterStart([&] { clock->SleepUntil(clock->Now() + 1h); }), 5s);
    EXPECT_LT(InterruptedAfterStart([&] {
                  boost::unique_lock<boost::mutex> lock(mutex);
                  clock->WaitUntil(lock, changed, Clock::SteadyTime::max());
              }),
              5s);
    EXPECT_LT(InterruptedAfterStart([&] {
                  boost::unique_lock<boost::mutex> lock(mutex);
                  clock->WaitUntil(lock, changed, Clock::WallTime::max());
              }),
              5s);
}

TEST(SystemClock, AConditionWaitEndsOnANotificationAndAtOnceForADeadlineThatHasPassed) {
    const auto clock = Clock::System();
    boost::mutex mutex;
    boost::condition_variable changed;
    bool set = false;
    boost::thread notifier([&] {
        boost::this_thread::sleep_for(boost::chrono::milliseconds(50));
        boost::lock_guard<boost::mutex> lock(mutex);
        set = true;
        changed.notify_all();
    });
    const auto start = std::chrono::steady_clock::now();
    {
        boost::unique_lock<boost::mutex> lock(mutex);
        while (!set) clock->WaitUntil(lock, changed, clock->Steady() + 1h);
    }
    notifier.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

    boost::unique_lock<boost::mutex> lock(mutex);
    const auto before = std::chrono::steady_clock::now();
    clock->WaitUntil(lock, changed, clock->Steady() - 1s);
    clock->WaitUntil(lock, changed, clock->Now() - 1s);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
}

TEST(SystemClock, AWallDeadlineIsLookedAtAgainWithinASecond) {
    // The wall clock may be set while the thread waits: a far deadline comes back to the caller to look again.
    const auto clock = Clock::System();
    boost::mutex mutex;
    boost::condition_variable changed;
    boost::unique_lock<boost::mutex> lock(mutex);
    const auto start = std::chrono::steady_clock::now();
    clock->WaitUntil(lock, changed, clock->Now() + 24h);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST(ClockConversions, KeepTheMomentAndRoundTowardsThePast) {
    const boost::posix_time::ptime moment(
        boost::gregorian::date(2024, 2, 29),
        boost::posix_time::time_duration(23, 59, 58) + boost::posix_time::microseconds(654321));
    const Clock::WallTime wall = TimeHelper::FromUniversalTime(moment);
    EXPECT_EQ(TimeHelper::ToUniversalTime(wall), moment);
    EXPECT_EQ(TimeHelper::ToTimeT(wall), 1709251198);
    EXPECT_EQ(TimeHelper::FromTimeT(1709251198), wall - 654321us);
    // Before the epoch the whole second below is meant, not the one nearer zero.
    EXPECT_EQ(TimeHelper::ToTimeT(Clock::WallTime(-1500ms)), -2);
    EXPECT_EQ(TimeHelper::WholeSeconds(moment),
              boost::posix_time::ptime(moment.date(), boost::posix_time::time_duration(23, 59, 58)));
    EXPECT_EQ(TimeHelper::FromUniversalTime(boost::posix_time::ptime(boost::posix_time::pos_infin)),
              Clock::WallTime::max());
    EXPECT_TRUE(TimeHelper::ToUniversalTime(Clock::WallTime::max()).is_pos_infinity());
    // A time that could not be read stays one through both conversions.
    EXPECT_TRUE(TimeHelper::ToUniversalTime(
                    TimeHelper::FromUniversalTime(boost::posix_time::ptime(boost::posix_time::not_a_date_time)))
                    .is_not_a_date_time());

    CorvaneTestSupport::TestClock clock;
    clock.SetUtcOffset(std::chrono::hours(2));
    // Two hours east of UTC, the UTC day's last minutes are the next day's first.
    EXPECT_EQ(TimeHelper::ToLocalTime(clock, wall).date(), boost::gregorian::date(2024, 3, 1));
}

TEST(TestClock, ASleepCountsSteadyTimeAndAWakeUpCountsWallTime) {
    CorvaneTestSupport::TestClock clock;
    std::atomic<bool> slept{false};
    std::atomic<bool> woke{false};
    const Clock::WallTime moment = clock.Now() + 1h;
    boost::thread sleeper([&] {
        clock.Sleep(1h);
        slept = true;
    });
    boost::thread waker([&] {
        clock.SleepUntil(moment);
        woke = true;
    });
    // Setting the wall clock on ends the wall-clock wait, not the steady one.
    clock.SetNow(moment);
    waker.join();
    EXPECT_TRUE(woke);
    boost::this_thread::sleep_for(boost::chrono::milliseconds(50));
    EXPECT_FALSE(slept);
    clock.Advance(59min);
    boost::this_thread::sleep_for(boost::chrono::milliseconds(50));
    EXPECT_FALSE(slept);
    clock.Advance(1min);
    sleeper.join();
    EXPECT_TRUE(slept);
    EXPECT_EQ(clock.Now(), moment + 1h);
}

}  // namespace
