#pragma once

#include "CorvaneTestSupport/TestClock.h"

#include <boost/chrono/duration.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include <chrono>
#include <cstddef>
#include <set>

namespace CorvaneTrayTests {

// The balloons' steady clock, moved only by Advance: Advance returns once every display thread that entered
// waits again on a later deadline or has left, so what the test reads next is what those threads did.
class ManualBalloonClock : public CorvaneTestSupport::TestClock {
  public:
    using TestClock::WaitUntil;

    // Counted among the deadlines waited for while in it; a Wake of the display (a notification of `changed`)
    // ends it, and it looks at the clock again every millisecond.
    void WaitUntil(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed,
                   SteadyTime deadline) const override {
        std::multiset<SteadyTime>::iterator place;
        {
            boost::lock_guard<boost::mutex> own(mutex_);
            if (Steady() >= deadline) return;
            place = deadlines_.insert(deadline);
        }
        settled_.notify_all();
        changed.wait_for(lock, boost::chrono::milliseconds(1));
        boost::lock_guard<boost::mutex> own(mutex_);
        deadlines_.erase(place);
    }

    // A display thread is about to start (called before it starts), and has ended.
    void Enter() {
        boost::lock_guard<boost::mutex> lock(mutex_);
        ++active_;
    }
    void Leave() {
        {
            boost::lock_guard<boost::mutex> lock(mutex_);
            --active_;
        }
        settled_.notify_all();
    }

    void Advance(std::chrono::milliseconds step) {
        TestClock::Advance(step);
        Settle();
    }

    // Waits (a few seconds at most) until the entered threads wait on deadlines still ahead or have left.
    void Settle() {
        boost::unique_lock<boost::mutex> lock(mutex_);
        settled_.wait_for(lock, boost::chrono::seconds(5), [this] {
            return deadlines_.size() == active_ && (deadlines_.empty() || *deadlines_.begin() > Steady());
        });
    }

  private:
    mutable boost::mutex mutex_;
    mutable boost::condition_variable settled_;
    std::size_t active_ = 0;
    // The deadlines being waited for, one per waiting thread.
    mutable std::multiset<SteadyTime> deadlines_;
};

}  // namespace CorvaneTrayTests
