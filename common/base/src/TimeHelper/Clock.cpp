#include "TimeHelper/Clock.h"

#include <boost/chrono/duration.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include <algorithm>
#include <cstdint>

namespace TimeHelper {

namespace {

const boost::posix_time::ptime Epoch(boost::gregorian::date(1970, 1, 1));

class SystemClock final : public Clock {
  public:
    WallTime Now() const override { return std::chrono::system_clock::now(); }
    SteadyTime Steady() const override { return std::chrono::steady_clock::now(); }

    std::chrono::seconds UtcOffset(WallTime at) const override {
        const std::time_t seconds = ToTimeT(at);
        std::tm local{};
        if (!::localtime_r(&seconds, &local)) return std::chrono::seconds(0);
        return std::chrono::seconds(local.tm_gmtoff);
    }

    // boost's relative sleep counts on the steady clock and is an interruption point.
    void Sleep(std::chrono::milliseconds period) const override {
        boost::this_thread::sleep_for(boost::chrono::milliseconds(period.count()));
    }

    // A wait on the wall clock in steps of the steady one: the time may be set meanwhile, so it looks again
    // every second.
    void SleepUntil(WallTime moment) const override {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(moment - Now()).count();
            if (left <= 0) return;
            boost::this_thread::sleep_for(boost::chrono::milliseconds(std::min<std::int64_t>(left + 1, 1000)));
        }
    }

    // Waits are cut into days, so no platform's timed wait meets a count it cannot hold; the caller waits again.
    void WaitUntil(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed,
                   SteadyTime deadline) const override {
        WaitAtMost(lock, changed, deadline, Steady(), 24LL * 3600 * 1000);
    }

    // The wall clock can be set while the thread waits on the steady clock: it looks again every second.
    void WaitUntil(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed,
                   WallTime deadline) const override {
        WaitAtMost(lock, changed, deadline, Now(), 1000);
    }

  private:
    // Waits on `changed` until `deadline` as `now` reads it (max(): until notified), at most `longest` ms at once.
    template <class Time>
    static void WaitAtMost(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed, Time deadline,
                           Time now, std::int64_t longest) {
        if (deadline == Time::max()) {
            changed.wait(lock);
            return;
        }
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        if (remaining <= 0) return;
        changed.wait_for(lock, boost::chrono::milliseconds(std::min<std::int64_t>(remaining + 1, longest)));
    }
};

}  // namespace

boost::shared_ptr<const Clock> Clock::System() {
    // Never destroyed: a thread that outlives the statics of its program (one an exit handler stops, or one of a
    // library whose statics go after these) still reads the time and sleeps through it.
    static const boost::shared_ptr<const Clock>* const clock =
        new boost::shared_ptr<const Clock>(boost::make_shared<const SystemClock>());
    return *clock;
}

std::time_t ToTimeT(Clock::WallTime time) {
    return static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count());
}

Clock::WallTime FromTimeT(std::time_t time) { return Clock::WallTime(std::chrono::seconds(time)); }

boost::posix_time::ptime ToUniversalTime(Clock::WallTime time) {
    if (time == Clock::WallTime::max()) return boost::posix_time::ptime(boost::posix_time::pos_infin);
    if (time == Clock::WallTime::min()) return boost::posix_time::ptime(boost::posix_time::not_a_date_time);
    const auto since = std::chrono::floor<std::chrono::microseconds>(time.time_since_epoch()).count();
    return Epoch + boost::posix_time::microseconds(since);
}

Clock::WallTime FromUniversalTime(const boost::posix_time::ptime& time) {
    if (time.is_pos_infinity()) return Clock::WallTime::max();
    if (time.is_special()) return Clock::WallTime::min();
    return Clock::WallTime(std::chrono::microseconds((time - Epoch).total_microseconds()));
}

boost::posix_time::ptime ToLocalTime(const Clock& clock, Clock::WallTime time) {
    return ToUniversalTime(time + clock.UtcOffset(time));
}

boost::posix_time::ptime WholeSeconds(const boost::posix_time::ptime& time) {
    if (time.is_special()) return time;
    const boost::posix_time::time_duration day = time.time_of_day();
    return boost::posix_time::ptime(time.date(),
                                    boost::posix_time::time_duration(day.hours(), day.minutes(), day.seconds()));
}

}  // namespace TimeHelper
