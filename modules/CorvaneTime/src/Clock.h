#pragma once

#include <boost/chrono/duration.hpp>
#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/shared_ptr.hpp>

namespace CorvaneTime {
namespace Detail {

// Where the day-change clock reads the date and waits, so that a test can move the date on instead of waiting a
// day. Any thread may use one clock.
class Clock {
  public:
    virtual ~Clock() = default;

    // Today's date in UTC. Throws a standard exception when the time cannot be read or converted.
    virtual boost::gregorian::date TodayUtc() const = 0;

    // Waits for `period` of elapsed time, counted on a steady clock (a change of the date or the time does not
    // shorten or lengthen it). An interruption point: an interruption of the calling thread ends it at once with
    // boost::thread_interrupted.
    virtual void Wait(boost::chrono::milliseconds period) const = 0;

    // The system's clock.
    static boost::shared_ptr<const Clock> System();
};

}  // namespace Detail
}  // namespace CorvaneTime
