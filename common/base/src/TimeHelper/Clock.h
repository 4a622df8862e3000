#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/lock_types.hpp>
#include <boost/thread/mutex.hpp>

#include <chrono>
#include <ctime>

namespace TimeHelper {

// Where a component reads the time and waits, so that a test can move time on instead of waiting for it. The
// two kinds of time are kept apart: the wall clock, which can be set and whose meaning is a date, and the
// steady clock, of which only the distance between two readings means anything. Every wait is a boost
// interruption point, so interrupting the waiting thread ends it at once; the waits on a condition also end as
// soon as the condition is notified. Any thread may use one clock.
class Clock {
  public:
    typedef std::chrono::system_clock::time_point WallTime;
    typedef std::chrono::steady_clock::time_point SteadyTime;

    virtual ~Clock() = default;

    // The wall clock (UTC, as the system keeps it).
    virtual WallTime Now() const = 0;
    // The steady clock: never set, only ever moving on.
    virtual SteadyTime Steady() const = 0;
    // The offset of the machine's time zone from UTC at that moment (its daylight-saving rule included).
    virtual std::chrono::seconds UtcOffset(WallTime at) const = 0;

    // Waits for `period` of elapsed time on the steady clock: setting the date or the time neither shortens nor
    // lengthens it.
    virtual void Sleep(std::chrono::milliseconds period) const = 0;
    // Waits until the wall clock reaches `moment`, looking at it again at least once a second: setting the clock
    // on ends the wait early, setting it back makes it longer.
    virtual void SleepUntil(WallTime moment) const = 0;

    // Waits on `changed` (whose mutex `lock` holds; it is released while waiting) until `deadline`, until
    // `changed` is notified, or for a while; the caller looks at the time and its state again in every case.
    // SteadyTime::max() or WallTime::max(): no deadline. A wall-clock deadline is looked at again at least once a
    // second, since the clock can be set while the thread waits.
    virtual void WaitUntil(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed,
                           SteadyTime deadline) const = 0;
    virtual void WaitUntil(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed,
                           WallTime deadline) const = 0;

    // The system's clocks, shared; the instance lives as long as the process, so threads that end after the
    // program's statics went may still use it.
    static boost::shared_ptr<const Clock> System();
};

// Seconds since the epoch, rounded down.
std::time_t ToTimeT(Clock::WallTime time);
Clock::WallTime FromTimeT(std::time_t time);
// A UTC calendar time with microseconds, and back. The extremes stand for the special values: max() for
// +infinity, min() for not-a-date-time (a time that could not be read) and -infinity.
boost::posix_time::ptime ToUniversalTime(Clock::WallTime time);
Clock::WallTime FromUniversalTime(const boost::posix_time::ptime& time);
// The calendar time in the machine's zone, as the clock gives its offset.
boost::posix_time::ptime ToLocalTime(const Clock& clock, Clock::WallTime time);
// Cuts a calendar time to whole seconds.
boost::posix_time::ptime WholeSeconds(const boost::posix_time::ptime& time);

}  // namespace TimeHelper
