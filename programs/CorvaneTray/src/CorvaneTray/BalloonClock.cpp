/*
 * Gives threads a deadline wait that a stop test can end early, over real steady time or over a
 * time moved by hand. Both clocks test the stop condition under their own mutex, and Wake passes
 * through that mutex before it notifies. The hand-moved clock also compares the threads entered
 * with the deadlines being waited for, which is how Advance knows when to return.
 */
#include "CorvaneTray/BalloonClock.h"

namespace CorvaneTray {

namespace {

class SystemClock : public BalloonClock {
  public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }

    bool WaitUntil(TimePoint deadline, const std::function<bool()>& stopped) override {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate form of wait_until returns the last result of stopped(), so the negation
        // gives true for a deadline reached.
        return !changed_.wait_until(lock, deadline, stopped);
    }

    void Wake() override {
        // Taken so that a waiter between its test and its wait cannot miss the change.
        { std::lock_guard<std::mutex> lock(mutex_); }
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace

std::shared_ptr<BalloonClock> BalloonClock::System() {
    static const std::shared_ptr<BalloonClock> clock = std::make_shared<SystemClock>();
    return clock;
}

BalloonClock::TimePoint ManualBalloonClock::Now() {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
}

bool ManualBalloonClock::WaitUntil(TimePoint deadline, const std::function<bool()>& stopped) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto place = deadlines_.insert(deadline);
    // A Settle woken here can test again only once the wait below has released the mutex.
    settled_.notify_all();
    changed_.wait(lock, [&] { return stopped() || now_ >= deadline; });
    deadlines_.erase(place);
    return !stopped();
}

void ManualBalloonClock::Wake() {
    { std::lock_guard<std::mutex> lock(mutex_); }
    changed_.notify_all();
}

void ManualBalloonClock::Enter() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++active_;
}

void ManualBalloonClock::Leave() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --active_;
    }
    settled_.notify_all();
}

bool ManualBalloonClock::SettledLocked() const {
    // A deadline at or before now_ belongs to a thread that is due but has not yet run on.
    return deadlines_.size() == active_ && (deadlines_.empty() || *deadlines_.begin() > now_);
}

void ManualBalloonClock::Advance(std::chrono::milliseconds step) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        now_ += step;
    }
    changed_.notify_all();
    Settle();
}

void ManualBalloonClock::Settle() {
    std::unique_lock<std::mutex> lock(mutex_);
    settled_.wait_for(lock, std::chrono::seconds(5), [this] { return SettledLocked(); });
}

}  // namespace CorvaneTray
