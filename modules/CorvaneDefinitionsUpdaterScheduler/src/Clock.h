#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/lock_types.hpp>
#include <boost/thread/mutex.hpp>

#include <chrono>

namespace CorvaneDefinitionsUpdaterScheduler {
namespace Detail {

// Where the scheduler's worker reads the time and waits for the next request, so that a test can move time on
// instead of waiting hours. Any thread may use one clock.
class Clock {
  public:
    // 64-bit milliseconds: ten years of hours fit with room to spare.
    using Duration = std::chrono::milliseconds;

    virtual ~Clock() = default;

    // A monotonic time: only the distance between two readings means anything.
    virtual Duration Now() const = 0;

    // Waits on `changed` (whose mutex `lock` holds; it is released while waiting) until `deadline`, until
    // `changed` is notified, or for a while; the caller looks at the time and its events again in every case.
    virtual void WaitUntil(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed,
                           Duration deadline) const = 0;

    // The system's monotonic clock.
    static boost::shared_ptr<const Clock> System();
};

}  // namespace Detail
}  // namespace CorvaneDefinitionsUpdaterScheduler
