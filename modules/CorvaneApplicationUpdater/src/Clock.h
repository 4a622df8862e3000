#pragma once

#include <boost/chrono/duration.hpp>
#include <boost/shared_ptr.hpp>

namespace CorvaneApplicationUpdater {
namespace Detail {

// Where the scheduler thread waits, so that a test can let two hours pass at once. Any thread may use one clock.
class Clock {
  public:
    virtual ~Clock() = default;
    // Waits for `period` on a steady clock. An interruption point: an interruption ends it at once.
    virtual void Wait(boost::chrono::milliseconds period) const = 0;

    static boost::shared_ptr<const Clock> System();
};

}  // namespace Detail
}  // namespace CorvaneApplicationUpdater
