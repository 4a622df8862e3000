/*
 * Carries pause, park and stop to a run's threads through flags and one condition variable.
 * Resume, Unpark and Stop change their flags under mutex_ and notify after releasing it, and each
 * wait tests its own condition again when woken. Stop also runs the hook that Attach installs and
 * Detach removes.
 */
#include "RunControl.h"

#include <utility>

namespace CorvaneScanner {
namespace Detail {

void RunControl::Pause() {
    const std::lock_guard<std::mutex> lock(mutex_);
    paused_ = true;
}

void RunControl::Resume() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        paused_ = false;
    }
    changed_.notify_all();
}

bool RunControl::Paused() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return paused_;
}

bool RunControl::Park() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Tested under the lock PassEndGate takes, so a run is either parked before its gate and held
    // there, or refused.
    if (ending_ || !standing_) return false;
    parked_ = true;
    return true;
}

void RunControl::Unpark() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        parked_ = false;
    }
    changed_.notify_all();
}

bool RunControl::Parked() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return parked_;
}

bool RunControl::MustWait() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return paused_ || parked_;
}

void RunControl::Stop() {
    {
        // A stopped run is paused no more: its threads end instead.
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex although atomic, so that a waiter between its test and its sleep
        // cannot miss it.
        stopped = true;
        paused_ = false;
    }
    changed_.notify_all();
    // mutex_ is free by now, so the hook may call Changed or Parked, but not Detach, which would
    // lock hookMutex_ again.
    const std::lock_guard<std::mutex> hook(hookMutex_);
    if (onStop_) onStop_();
}

void RunControl::Attach(std::function<void()> stop, std::function<bool()> standing) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        standing_ = std::move(standing);
    }
    const std::lock_guard<std::mutex> hook(hookMutex_);
    onStop_ = std::move(stop);
    // A stop between the two locks can run the hook here and again in Stop, so the hook must bear
    // a second call.
    if (stopped && onStop_) onStop_();
}

void RunControl::Detach() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        standing_ = nullptr;
    }
    const std::lock_guard<std::mutex> hook(hookMutex_);
    onStop_ = nullptr;
}

void RunControl::WaitToGoOn() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return stopped || (!paused_ && !parked_); });
}

void RunControl::WaitWhileParked() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !parked_; });
}

void RunControl::PassEndGate() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !parked_; });
    // Set before the wait's lock is released, so no Park slips in between.
    ending_ = true;
}

bool RunControl::WaitUntilStanding(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    // standing_ runs under mutex_ and so must not call back into methods that lock it.
    changed_.wait_for(lock, bound, [this] { return !parked_ || stopped || StandingLocked(); });
    return StandingLocked();
}

void RunControl::Changed() {
    {
        // Taken so that a waiter between its look and its wait does not miss the notice.
        const std::lock_guard<std::mutex> lock(mutex_);
    }
    changed_.notify_all();
}

}  // namespace Detail
}  // namespace CorvaneScanner
