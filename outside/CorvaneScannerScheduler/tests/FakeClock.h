#pragma once

#include "CorvaneTestSupport/TestClock.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include <boost/chrono/duration.hpp>
#include <cstddef>

namespace ScannerSchedulerTests {

// A clock the test sets, in a zone at UTC so that its times are the local ones. The scheduler's worker waits on
// it without a deadline of its own: only a change of the schedule, Stop or a Set wakes it, so nothing a test
// checks depends on how long anything takes. A wait whose deadline has passed returns at once and is not counted.
class FakeClock final : public CorvaneTestSupport::TestClock {
  public:
    using TestClock::WaitUntil;

    explicit FakeClock(const boost::posix_time::ptime& now) : now_(now) {}

    WallTime Now() const override {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return TimeHelper::FromUniversalTime(now_);
    }

    void WaitUntil(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed,
                   WallTime wallDeadline) const override {
        const boost::posix_time::ptime deadline = wallDeadline == WallTime::max()
                                                      ? boost::posix_time::ptime(boost::posix_time::pos_infin)
                                                      : TimeHelper::ToUniversalTime(wallDeadline);
        {
            boost::lock_guard<boost::mutex> own(mutex_);
            waiterMutex_ = lock.mutex();
            waiter_ = &changed;
            lastDeadline_ = deadline;
            // A wait that ends at once is no look at the time: the worker may have worked out its deadline from a
            // time before the last Set, and looks again.
            if (now_ >= deadline) return;
            ++waits_;
            waited_.notify_all();
        }
        changed.wait(lock);
    }

    // Moves the clock on and wakes the worker. The worker's next look at its schedule, after the one it counts
    // when it waits again, sees the new time: wait for it with WaitedSince(the result).
    std::size_t Set(const boost::posix_time::ptime& now) {
        boost::mutex* waiterMutex = nullptr;
        boost::condition_variable* waiter = nullptr;
        {
            boost::lock_guard<boost::mutex> own(mutex_);
            now_ = now;
            waiterMutex = waiterMutex_;
            waiter = waiter_;
        }
        if (!waiterMutex) return Waits();
        // Holding the worker's lock, the worker is either waiting (its count is taken) or has not looked at the
        // schedule yet (it will see the new time).
        boost::lock_guard<boost::mutex> worker(*waiterMutex);
        const std::size_t waits = Waits();
        waiter->notify_all();
        return waits;
    }

    std::size_t Waits() const {
        boost::lock_guard<boost::mutex> own(mutex_);
        return waits_;
    }

    // True once the worker has waited again after `waits` waits: it has looked at the time and found nothing (more)
    // to start.
    bool WaitedSince(std::size_t waits) const {
        boost::unique_lock<boost::mutex> own(mutex_);
        return waited_.wait_for(own, boost::chrono::seconds(20), [&] { return waits_ > waits; });
    }

    // The deadline of the worker's last wait, as a calendar time (+infinity: none).
    boost::posix_time::ptime LastDeadline() const {
        boost::lock_guard<boost::mutex> own(mutex_);
        return lastDeadline_;
    }

  private:
    mutable boost::mutex mutex_;
    mutable boost::posix_time::ptime lastDeadline_;
    mutable boost::condition_variable waited_;
    boost::posix_time::ptime now_;
    mutable boost::mutex* waiterMutex_ = nullptr;
    mutable boost::condition_variable* waiter_ = nullptr;
    mutable std::size_t waits_ = 0;
};

}  // namespace ScannerSchedulerTests
