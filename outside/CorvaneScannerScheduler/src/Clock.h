#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/lock_types.hpp>
#include <boost/thread/mutex.hpp>

namespace CorvaneScannerScheduler {
namespace Detail {

// Where the scheduler reads the time and waits for a scan to fall due, so that a test can move time on instead of
// waiting for it. Any thread may use one clock.
class Clock {
  public:
    virtual ~Clock() = default;

    // The local wall-clock time: the schedule is what the user set on the schedule page, in the machine's zone.
    virtual boost::posix_time::ptime Now() const = 0;

    // Waits on `changed` (whose mutex `lock` holds; it is released while waiting) until `deadline` (+infinity:
    // no deadline), until `changed` is notified, or for a while; the caller looks at the time and its state again
    // in every case.
    virtual void WaitUntil(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed,
                           const boost::posix_time::ptime& deadline) const = 0;

    // The system's clock.
    static boost::shared_ptr<const Clock> System();
};

}  // namespace Detail
}  // namespace CorvaneScannerScheduler
