#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace CorvaneTray {

// The time a balloon's own display thread waits on: the steady clock, or a clock a test moves by hand. Waits
// end at their deadline or as soon as their stop test holds after a Wake.
class BalloonClock {
  public:
    typedef std::chrono::steady_clock::time_point TimePoint;

    virtual ~BalloonClock() = default;
    virtual TimePoint Now() = 0;
    // False when the wait ended by stopped() rather than by the deadline.
    virtual bool WaitUntil(TimePoint deadline, const std::function<bool()>& stopped) = 0;
    // Makes every wait test its stop condition again.
    virtual void Wake() = 0;
    // A display thread is about to start (called before it starts), and has ended.
    virtual void Enter() {}
    virtual void Leave() {}

    // The steady clock, shared.
    static std::shared_ptr<BalloonClock> System();
};

// A clock that moves only by Advance, for tests: Advance returns once every thread that entered waits again on
// a later deadline or has left, so what the test reads next is what those threads did.
class ManualBalloonClock : public BalloonClock {
  public:
    TimePoint Now() override;
    bool WaitUntil(TimePoint deadline, const std::function<bool()>& stopped) override;
    void Wake() override;
    void Enter() override;
    void Leave() override;

    void Advance(std::chrono::milliseconds step);
    // Waits (a few seconds at most) until the entered threads wait or have left.
    void Settle();

  private:
    bool SettledLocked() const;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable settled_;
    TimePoint now_{};
    std::size_t active_ = 0;
    // The deadlines being waited for, one per waiting thread.
    std::multiset<TimePoint> deadlines_;
};

}  // namespace CorvaneTray
