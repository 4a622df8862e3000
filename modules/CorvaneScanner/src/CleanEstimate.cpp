#include "CleanEstimate.h"

namespace CorvaneScanner {
namespace Detail {

void CleanEstimate::Measure(double elapsed, std::uint64_t done) {
    // A clock that went back (a pause the timer did not count) starts the measure anew.
    if (!samples_.empty() && (elapsed < samples_.back().first || done < samples_.back().second)) samples_.clear();
    samples_.emplace_back(elapsed, done);
    // The oldest sample kept is the last one at or before the window's start, so the window is always whole.
    while (samples_.size() > 2 && samples_[1].first <= elapsed - WindowSeconds) samples_.pop_front();
}

double CleanEstimate::SecondsLeft(std::uint64_t left) const {
    if (samples_.empty() || left == 0) return 0;
    const auto& [lastTime, lastDone] = samples_.back();
    if (lastDone == 0) return 0;
    // Before the window holds a change, the pace from the start (the first seconds of a run are its only measure).
    double time = lastTime - samples_.front().first;
    double done = static_cast<double>(lastDone - samples_.front().second);
    if (done <= 0 || time <= 0) {
        time = lastTime;
        done = static_cast<double>(lastDone);
    }
    if (time <= 0) return 0;
    return static_cast<double>(left) * time / done;
}

}  // namespace Detail
}  // namespace CorvaneScanner
