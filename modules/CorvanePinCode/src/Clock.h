#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/lock_types.hpp>
#include <boost/thread/mutex.hpp>

#include <chrono>

namespace CorvanePinCode {
namespace Detail {

// Where the lock reads the time and waits (PIN sessions, prompt time-outs, the set-up delay, lock-outs and the
// mail-out limits), so that a test moves time on instead of waiting for it. Any thread may use one clock.
class Clock {
  public:
    typedef std::chrono::system_clock::time_point TimePoint;

    virtual ~Clock() = default;

    // The wall-clock time: lock-out deadlines and mail-out limits are stored and outlive a restart.
    virtual TimePoint Now() const = 0;

    // Waits on `changed` (whose mutex `lock` holds; it is released while waiting) until `deadline`
    // (TimePoint::max(): none), until `changed` is notified, or for a while; the caller looks at the time and its
    // state again in every case.
    virtual void WaitUntil(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed,
                           TimePoint deadline) const = 0;

    // The system's clock.
    static boost::shared_ptr<const Clock> System();
};

}  // namespace Detail
}  // namespace CorvanePinCode
