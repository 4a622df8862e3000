#pragma once

#include "CorvaneTestSupport/TestClock.h"

#include <boost/chrono/duration.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include <cstddef>

namespace DefinitionsUpdaterSchedulerTests {

// A clock the test moves. The worker waits on it without a deadline of its own: only an event or a move of the
// clock wakes it, so nothing a test checks depends on how long anything takes. While held, the worker stays in
// its wait whatever wakes it, so a test can set several events before the worker looks at them.
class FakeClock final : public CorvaneTestSupport::TestClock {
  public:
    using Duration = std::chrono::milliseconds;
    using TestClock::WaitUntil;

    SteadyTime Steady() const override {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return now_;
    }

    void WaitUntil(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed,
                   SteadyTime deadline) const override {
        {
            boost::lock_guard<boost::mutex> own(mutex_);
            waiterMutex_ = lock.mutex();
            waiter_ = &changed;
            ++waits_;
            waited_.notify_all();
            if (now_ >= deadline && !held_) return;
        }
        SetWaiting(true);
        do {
            changed.wait(lock);
        } while (Held());
        SetWaiting(false);
    }

    // True while a worker is in its wait: it has read the time and its events and computed its deadline.
    bool Waiting() const {
        boost::lock_guard<boost::mutex> own(mutex_);
        return waiting_;
    }

    // Moves the clock on and wakes the worker; returns the count of waits to give WaitedSince.
    std::size_t Advance(Duration by) {
        {
            boost::lock_guard<boost::mutex> own(mutex_);
            now_ += by;
        }
        return Wake();
    }

    void Hold() {
        boost::lock_guard<boost::mutex> own(mutex_);
        held_ = true;
    }
    std::size_t Release() {
        {
            boost::lock_guard<boost::mutex> own(mutex_);
            held_ = false;
        }
        return Wake();
    }

    std::size_t Waits() const {
        boost::lock_guard<boost::mutex> own(mutex_);
        return waits_;
    }

    // True once the worker has waited again after `waits` waits.
    bool WaitedSince(std::size_t waits) const {
        boost::unique_lock<boost::mutex> own(mutex_);
        return waited_.wait_for(own, boost::chrono::seconds(20), [&] { return waits_ > waits; });
    }

  private:
    void SetWaiting(bool waiting) const {
        boost::lock_guard<boost::mutex> own(mutex_);
        waiting_ = waiting;
    }

    bool Held() const {
        boost::lock_guard<boost::mutex> own(mutex_);
        return held_;
    }

    std::size_t Wake() {
        boost::mutex* waiterMutex = nullptr;
        boost::condition_variable* waiter = nullptr;
        {
            boost::lock_guard<boost::mutex> own(mutex_);
            waiterMutex = waiterMutex_;
            waiter = waiter_;
        }
        if (!waiterMutex) return Waits();
        // Holding the worker's lock, the worker is either waiting (its count is taken) or has not looked at the
        // time yet (it will see the new one).
        boost::lock_guard<boost::mutex> worker(*waiterMutex);
        const std::size_t waits = Waits();
        waiter->notify_all();
        return waits;
    }

    mutable boost::mutex mutex_;
    mutable boost::condition_variable waited_;
    SteadyTime now_{Duration(1000)};
    bool held_ = false;
    mutable bool waiting_ = false;
    mutable boost::mutex* waiterMutex_ = nullptr;
    mutable boost::condition_variable* waiter_ = nullptr;
    mutable std::size_t waits_ = 0;
};

}  // namespace DefinitionsUpdaterSchedulerTests
