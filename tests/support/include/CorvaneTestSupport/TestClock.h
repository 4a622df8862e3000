#pragma once

#include "TimeHelper/Clock.h"

#include <boost/chrono/duration.hpp>
#include <boost/thread/lock_guard.hpp>

#include <chrono>
#include <cstddef>

namespace CorvaneTestSupport {

// A clock that moves only when the test moves it. Advance moves the wall and the steady clock together; SetNow
// sets the wall clock alone, as a user setting the date would. A sleep ends once the clock has been moved past
// its end (or its thread is interrupted); a wait on a condition also ends when the condition is notified, and
// otherwise looks at the clock again every millisecond. WaitForSleepers tells when a worker sleeps on it, so that the
// test moves the clock past the moment the worker computed once, after it. Test clocks with a behaviour of their own
// derive from it.
class TestClock : public TimeHelper::Clock {
  public:
    // 2024-01-01 00:00:00 UTC, a Monday: far from the epoch so that ages and ranges need no special case.
    static constexpr std::chrono::seconds Start{1704067200};

    WallTime Now() const override {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return wall_;
    }
    SteadyTime Steady() const override {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return steady_;
    }
    std::chrono::seconds UtcOffset(WallTime) const override {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return offset_;
    }

    void Sleep(std::chrono::milliseconds period) const override {
        boost::unique_lock<boost::mutex> lock(mutex_);
        const SteadyTime end = steady_ + period;
        ++sleepers_;
        moved_.notify_all();
        try {
            while (steady_ < end) moved_.wait(lock);  // an interruption point
        } catch (...) {
            --sleepers_;
            throw;
        }
        --sleepers_;
    }
    void SleepUntil(WallTime moment) const override {
        boost::unique_lock<boost::mutex> lock(mutex_);
        while (wall_ < moment) moved_.wait(lock);
    }

    void WaitUntil(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed,
                   SteadyTime deadline) const override {
        Looked();
        if (Steady() >= deadline) return;
        changed.wait_for(lock, boost::chrono::milliseconds(1));
    }
    void WaitUntil(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed,
                   WallTime deadline) const override {
        Looked();
        if (Now() >= deadline) return;
        changed.wait_for(lock, boost::chrono::milliseconds(1));
    }

    void Advance(std::chrono::milliseconds step) {
        {
            boost::lock_guard<boost::mutex> lock(mutex_);
            wall_ += step;
            steady_ += step;
        }
        moved_.notify_all();
    }
    void SetNow(WallTime now) {
        {
            boost::lock_guard<boost::mutex> lock(mutex_);
            wall_ = now;
        }
        moved_.notify_all();
    }
    // Whether `count` threads sleep on the clock (Sleep) within 30 s.
    bool WaitForSleepers(int count) const {
        boost::unique_lock<boost::mutex> lock(mutex_);
        return moved_.wait_for(lock, boost::chrono::seconds(30), [&] { return sleepers_ >= count; });
    }
    // How often a worker has looked at the clock in a wait on a condition (WaitUntil): once a call.
    std::size_t Looks() const {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return looks_;
    }
    // Whether a worker looked at the clock twice more after `since` looks (within 30 s): the second look began after
    // the first had ended, so the worker read the clock as it was when `since` was taken, did what was due then, and
    // waits again. A test that moved the clock and reads Looks() after it knows, once this holds, that nothing more
    // comes of that move, which a worker with nothing due tells in no other way.
    bool LookedAgain(std::size_t since) const {
        boost::unique_lock<boost::mutex> lock(mutex_);
        return looked_.wait_for(lock, boost::chrono::seconds(30), [&] { return looks_ >= since + 2; });
    }
    void SetUtcOffset(std::chrono::seconds offset) {
        boost::lock_guard<boost::mutex> lock(mutex_);
        offset_ = offset;
    }

  protected:
    // A look at the clock in a wait on a condition, for a test clock whose own WaitUntil does not call this one's.
    void Looked() const {
        {
            boost::lock_guard<boost::mutex> lock(mutex_);
            ++looks_;
        }
        looked_.notify_all();
    }

  private:
    mutable boost::mutex mutex_;
    mutable boost::condition_variable moved_;
    mutable boost::condition_variable looked_;
    mutable std::size_t looks_ = 0;
    WallTime wall_{Start};
    SteadyTime steady_{std::chrono::hours(1)};
    std::chrono::seconds offset_{0};
    mutable int sleepers_ = 0;
};

}  // namespace CorvaneTestSupport
