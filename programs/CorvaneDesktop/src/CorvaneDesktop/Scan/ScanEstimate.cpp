#include "CorvaneDesktop/Scan/ScanEstimate.h"

#include <algorithm>
#include <cmath>

namespace CorvaneDesktop {
namespace Presenter {

void ScanEstimate::Reset() {
    started_ = false;
    elapsed_ = 0;
    shown_ = 0;
}

std::uint64_t ScanEstimate::Next(std::uint64_t elapsed, double position, std::uint64_t estimated) {
    const double target = static_cast<double>(estimated);
    // A finished run has nothing to go, whatever was shown before.
    if (!started_ || elapsed < elapsed_ || position >= 100) {
        started_ = true;
        elapsed_ = elapsed;
        shown_ = position >= 100 ? 0 : target;
        return static_cast<std::uint64_t>(shown_);
    }
    // The figure shown counts down with the time run (not while paused: the elapsed time stands then), then
    // moves part of the way to the scanner's estimate, by a bounded step.
    const double counted = std::max(0.0, shown_ - static_cast<double>(elapsed - elapsed_));
    elapsed_ = elapsed;
    const double limit = std::max(MinStep, MaxShare * counted);
    const double step = std::clamp(Weight * (target - counted), -limit, limit);
    shown_ = std::max(0.0, counted + step);
    return static_cast<std::uint64_t>(std::llround(shown_));
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
