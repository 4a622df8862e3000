#pragma once

#include <cstdint>
#include <deque>
#include <utility>

namespace CorvaneScanner {
namespace Detail {

// The time a clean still needs, from the pace it measured over its last seconds: an object's clean grows dearer as a
// run goes on (the quarantine and the history hold more), so a pace averaged from the start promises an end that
// keeps moving away. Fed by the progress thread alone, which owns it.
class CleanEstimate {
  public:
    // How far back the pace is measured.
    static constexpr double WindowSeconds = 10.0;

    // The run's time (pauses left out) and the objects it has done by then.
    void Measure(double elapsed, std::uint64_t done);
    // Seconds still to go for `left` objects; 0 while no object is done (no pace measured yet).
    double SecondsLeft(std::uint64_t left) const;

  private:
    std::deque<std::pair<double, std::uint64_t>> samples_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
