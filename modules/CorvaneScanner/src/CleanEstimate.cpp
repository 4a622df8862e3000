#include "CleanEstimate.h"

#include <algorithm>
#include <iterator>

namespace CorvaneScanner {
namespace Detail {

namespace {

// The seconds one object took between two samples, and the place in the run (objects done) it stands for; none when
// no object was done between them.
struct Pace {
    double secondsEach = 0;
    double at = 0;
    bool measured = false;
};

Pace Between(const std::pair<double, std::uint64_t>& from, const std::pair<double, std::uint64_t>& to) {
    Pace pace;
    if (to.second <= from.second || to.first <= from.first) return pace;
    pace.secondsEach = (to.first - from.first) / static_cast<double>(to.second - from.second);
    pace.at = (static_cast<double>(from.second) + static_cast<double>(to.second)) / 2;
    pace.measured = true;
    return pace;
}

}  // namespace

void CleanEstimate::Measure(double elapsed, std::uint64_t done) {
    // A clock that went back (a pause the timer did not count) starts the measure anew.
    if (!recent_.empty() && (elapsed < recent_.back().first || done < recent_.back().second)) {
        recent_.clear();
        seconds_.clear();
        origin_ = Sample(0.0, 0);
    }
    // The run's own pace starts with its first object: what came before it (the report locked, the engine made
    // ready) is no object's time.
    if (done == 0) origin_ = Sample(elapsed, 0);
    recent_.emplace_back(elapsed, done);
    while (recent_.size() > 2 && recent_[1].first <= elapsed - WindowSeconds) recent_.pop_front();
    if (seconds_.empty() || elapsed - seconds_.back().first >= 1.0) seconds_.emplace_back(elapsed, done);
}

const CleanEstimate::Sample& CleanEstimate::At(double time) const {
    const auto before = [](double value, const Sample& sample) { return value < sample.first; };
    if (recent_.front().first <= time)
        return *std::prev(std::upper_bound(recent_.begin(), recent_.end(), time, before));
    const auto after = std::upper_bound(seconds_.begin(), seconds_.end(), time, before);
    return after == seconds_.begin() ? seconds_.front() : *std::prev(after);
}

double CleanEstimate::SecondsLeft(std::uint64_t left) const {
    if (recent_.empty() || left == 0) return 0;
    const Sample& last = recent_.back();
    if (last.second == 0) return 0;
    const double now = last.first;
    const double run = now - origin_.first;
    // The pace now: over the last window, or over the second half of a run shorter than two.
    const double window = std::min(WindowSeconds, run / 2);
    Pace recent = Between(At(now - window), last);
    // Before the window holds a change, the pace from the first object on (the first seconds of a run are its only
    // measure).
    if (!recent.measured) recent = Between(origin_, last);
    if (!recent.measured) return 0;
    // The pace of the run's first half, and how much dearer an object has grown since: a long stretch, so that a
    // few slow seconds on a busy machine are not taken for the trend of the whole run.
    const Pace earlier = Between(origin_, At(origin_.first + run / 2));
    double growth = 0;
    if (earlier.measured && recent.at > earlier.at)
        growth = std::max(0.0, (recent.secondsEach - earlier.secondsEach) / (recent.at - earlier.at));
    // Each object still to come costs what one costs now and more by the growth per object done.
    const double remaining = static_cast<double>(left);
    const double fromHere = recent.secondsEach + growth * (static_cast<double>(last.second) - recent.at);
    return remaining * fromHere + growth * remaining * remaining / 2;
}

}  // namespace Detail
}  // namespace CorvaneScanner
