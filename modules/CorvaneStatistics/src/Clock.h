#pragma once

#include <boost/chrono/duration.hpp>
#include <boost/shared_ptr.hpp>

#include <ctime>

namespace CorvaneStatistics {
namespace Detail {

// The tracking worker's time: the calendar time that gives today's UTC date, and the wait between passes, so
// that a test can let days and hours pass at once. Any thread may use one clock.
class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since the epoch on the system clock.
    virtual std::time_t Now() const = 0;
    // Waits for `period`. An interruption point: an interruption ends it at once.
    virtual void Wait(boost::chrono::seconds period) const = 0;

    static boost::shared_ptr<const Clock> System();
};

}  // namespace Detail
}  // namespace CorvaneStatistics
