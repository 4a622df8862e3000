#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace CorvaneScanner {
namespace Detail {

// The time a clean still needs, from its pace. An object's clean grows dearer as a run goes on (the quarantine and
// the history hold more), so a pace averaged from the start promises an end that keeps moving away, and even the pace
// of the last seconds promises too little: the objects still to come cost more than those just done. So the time an
// object takes now is measured over the last seconds, and how fast that time has grown since the run's first half
// (per object done) is carried on to the end; a clean whose pace rises is promised no more than its pace now gives.
// Fed by the progress thread alone, which owns it.
class CleanEstimate {
  public:
    // How far back the pace now is measured, and the length of the earlier stretch it is compared with.
    static constexpr double WindowSeconds = 10.0;

    // The run's time (pauses left out) and the objects it has done by then.
    void Measure(double elapsed, std::uint64_t done);
    // Seconds still to go for `left` objects; 0 while no object is done (no pace measured yet). Never less than
    // `left` objects at the pace of the last seconds.
    double SecondsLeft(std::uint64_t left) const;

  private:
    typedef std::pair<double, std::uint64_t> Sample;

    // The last sample at or before `time` (the first one when none is).
    const Sample& At(double time) const;

    // Every sample of the last window, and the last one before it, so that the window is always whole.
    std::deque<Sample> recent_;
    // One sample a second from the run's start: the run's first half is read from them, and a long run keeps no
    // more than its seconds.
    std::vector<Sample> seconds_;
    // The last sample before the first object was done: where the run's pace starts.
    Sample origin_{0.0, 0};
};

}  // namespace Detail
}  // namespace CorvaneScanner
