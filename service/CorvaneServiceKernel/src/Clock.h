#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

namespace CorvaneServiceKernel {

// Where the kernel's time-dependent behaviour (file ages, retry pauses) reads the time and waits, so that a
// test can move time on instead of waiting for it. Any thread may use one clock at the same time.
class Clock {
  public:
    virtual ~Clock() = default;

    // The calendar clock in UTC, in whole seconds. Throws std::runtime_error "could not convert calendar time
    // to UTC time" when the system cannot give it.
    virtual boost::posix_time::ptime UniversalTime() const = 0;

    // The calendar clock in UTC with microseconds, for moments that are stored with their fraction. A clock
    // that has no finer reading gives UniversalTime.
    virtual boost::posix_time::ptime PreciseUniversalTime() const { return UniversalTime(); }

    // Waits for the duration. An interruption point: a boost thread asked to stop leaves it with
    // boost::thread_interrupted, at once.
    virtual void Sleep(const boost::posix_time::time_duration& duration) const = 0;

    // The system's clock.
    static boost::shared_ptr<const Clock> System();
};

}  // namespace CorvaneServiceKernel
