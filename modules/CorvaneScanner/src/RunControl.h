#pragma once

#include "Stopwatch.h"

#include <boost/thread/thread.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace CorvaneScanner {
namespace Detail {

// What reaches one scan run from outside its threads: whose run it is and whether it gives way, the stop and reset
// asked of it, its user's pause, and the turns' hold (`Park`: a user's run that has had its turn while another user
// waits stands still, kept whole, while the other's run holds the scanner, and goes on where it stood when its turn
// comes again). Made by the claim of the scanner, so a stop between the claim and the run's first step is the run's;
// kept by the scanner while the run holds the scanner or waits parked in the turns, and by the run's threads.
//
// The run's time (`timer`) stands still while it is paused or parked, so neither lengthens the scan nor spends its
// quick-scan bound. The run's threads wait in WaitToGoOn at their pause points while it is paused or parked (a stop
// ends the wait), and its scan thread passes PassEndGate before it ends, so a parked run ends (and raises its end)
// only once it holds the scanner again; a run that has passed it can no longer be parked.
//
// Threads: any. mutex_ guards the pause, park and end flags, the standing test and the condition; hookMutex_ the stop
// hook, which runs under it (so Detach waits for a stop that reaches the context); the rest is atomic.
class RunControl {
  public:
    RunControl(std::uint32_t owner, bool givesWay, Stopwatch::Now now)
        : owner(owner), givesWay(givesWay), timer(std::move(now)) {}

    const std::uint32_t owner;
    const bool givesWay;
    std::atomic<bool> stopped{false};
    std::atomic<bool> reset{false};
    // Set for a run a TakeOver stopped: its report ends GaveWay.
    std::atomic<bool> gaveWay{false};
    // Whether ScanPaused was raised for the run and its ScanResumed is still due.
    std::atomic<bool> pauseAnnounced{false};
    Stopwatch timer;
    // The run's scan thread while the run is parked (the scanner holds the thread of the run that holds it).
    boost::thread thread;

    // The user's pause.
    void Pause();
    void Resume();
    bool Paused() const;
    // The turns' hold: false, and nothing parked, for a run not at work yet (its context not attached) or past its
    // end gate.
    bool Park();
    void Unpark();
    bool Parked() const;
    // Whether the run's threads stop at their pause points.
    bool MustWait() const;

    // Asks the run to end: its user's pause ends, its threads' waits end (but the end gate's) and the stop hook runs.
    void Stop();
    // What the run's context offers while it lives: what a stop must reach beyond the flag (the run's idle workers,
    // its engine calls under way; a stop that came first runs it at once) and whether every thread of the run that
    // works stands at its pause point. Detach before the context goes.
    void Attach(std::function<void()> stop, std::function<bool()> standing);
    void Detach();

    // Until the run is neither paused nor parked, or stopped.
    void WaitToGoOn();
    // Until the run is not parked.
    void WaitWhileParked();
    // Until the run is not parked; then it can be parked no more: a parked run ends only once it holds the scanner
    // again.
    void PassEndGate();
    // Until every working thread of the run stands at its pause point (looked at again on each Changed; a run
    // without its context stands), the run is no longer parked or is stopped, or `bound` passed; whether it stands.
    bool WaitUntilStanding(std::chrono::milliseconds bound);
    // A thread of the run came to its pause point or ended.
    void Changed();

  private:
    bool StandingLocked() const { return !standing_ || standing_(); }

    mutable std::mutex mutex_;
    std::mutex hookMutex_;
    std::condition_variable changed_;
    bool paused_ = false;
    bool parked_ = false;
    bool ending_ = false;
    std::function<void()> onStop_;
    std::function<bool()> standing_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
