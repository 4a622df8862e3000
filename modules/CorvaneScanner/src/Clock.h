#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>

namespace CorvaneScanner {
namespace Detail {

// The time the module's behaviour depends on: the definitions age, the hourly check and the report times. The
// library uses the system clock; tests hand the director one they move themselves.
class Clock {
  public:
    virtual ~Clock() = default;
    // The current UTC time, with microseconds.
    virtual boost::posix_time::ptime UniversalTime() = 0;
    // Returns once UniversalTime() has reached the moment; a boost interruption point.
    virtual void SleepUntil(const boost::posix_time::ptime& moment) = 0;
};

boost::shared_ptr<Clock> SystemClock();

}  // namespace Detail
}  // namespace CorvaneScanner
