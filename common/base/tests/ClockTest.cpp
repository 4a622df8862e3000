// The shared clock: the system clock's waits end at once on an interruption or a notification, the conversions
// keep the moment, and the test clock lets waits end only when it is moved the way each wait counts time.
#include "CorvaneTestSupport/TestClock.h"
#include "CorvaneTestSupport/Wait.h"
#include "TimeHelper/Clock.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/thread.hpp>

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using TimeHelper::Clock;

// Whether thread `tid` of this process sleeps (state S in its stat): blocked in a wait.
bool Sleeping(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t name = text.rfind(')');
    return name != std::string::npos && name + 2 < text.size() && text[name + 2] == 'S';
}

// Waits until thread `tid` (0 until it is known) is blocked in a wait.
bool WaitsNow(const std::atomic<pid_t>& tid) {
    return CorvaneTestSupport::PollUntil([&] { return tid != 0 && Sleeping(tid); }, 10s);
}

// Runs `wait` on a boost thread, waits until the thread is blocked in it, interrupts it and returns how long the
// thread took to leave.
template <class Wait>
std::chrono::milliseconds InterruptedAfterStart(Wait wait) {
    std::atomic<bool> interrupted{false};
    std::atomic<pid_t> tid{0};
    boost::thread waiter([&] {
        tid = static_cast<pid_t>(::gettid());
        try {
            wait();
        } catch (const boost::thread_interrupted&) {
            interrupted = true;
        }
    });
    EXPECT_TRUE(WaitsNow(tid)) << "the thread did not wait";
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
    const std::atomic<pid_t> waiting{static_cast<pid_t>(::gettid())};
    boost::thread notifier([&] {
        // Notified once the test's thread waits, not before it began to.
        EXPECT_TRUE(WaitsNow(waiting));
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
    // Nothing more happens within a while: the sleeper, woken by the wall clock's move, must sleep on.
    boost::this_thread::sleep_for(boost::chrono::milliseconds(50));
    EXPECT_FALSE(slept);
    clock.Advance(59min);
    // The same: nothing tells that the sleeper looked at the clock and slept on, only that it did not end.
    boost::this_thread::sleep_for(boost::chrono::milliseconds(50));
    EXPECT_FALSE(slept);
    clock.Advance(1min);
    sleeper.join();
    EXPECT_TRUE(slept);
    EXPECT_EQ(clock.Now(), moment + 1h);
}

}  // namespace
