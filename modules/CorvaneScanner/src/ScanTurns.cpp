/*
 * Keeps the scans waiting for the scanner in order of arrival, at most one entry to an owner. Wait
 * and Park look the owner up through PlaceOf before they add at the back, and TakeFirst and
 * TakeAll move entries out.
 */
#include "ScanTurns.h"

#include <utility>

namespace CorvaneScanner {
namespace Detail {

constexpr std::chrono::seconds ScanTurns::Turn;

bool ScanTurns::Wait(WaitingScan request) {
    const std::size_t place = PlaceOf(request.owner);
    if (place < waiting_.size()) {
        // A repeated request takes over the old one's place, so asking again costs no turn; a
        // parked run's entry stays and the new request is dropped.
        if (!waiting_[place].parked) waiting_[place] = std::move(request);
        return false;
    }
    waiting_.push_back(std::move(request));
    return true;
}

void ScanTurns::Park(WaitingScan parked) {
    // The user's run held the scanner, so no request of theirs can wait.
    const std::size_t place = PlaceOf(parked.owner);
    if (place < waiting_.size()) waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(place));
    waiting_.push_back(std::move(parked));
}

bool ScanTurns::Parks(std::uint32_t owner) const {
    const std::size_t place = PlaceOf(owner);
    return place < waiting_.size() && waiting_[place].parked != nullptr;
}

WaitingScan ScanTurns::TakeFirst() {
    // The queue must not be empty here.
    WaitingScan first = std::move(waiting_.front());
    waiting_.pop_front();
    return first;
}

std::size_t ScanTurns::PlaceOf(std::uint32_t owner) const {
    for (std::size_t place = 0; place < waiting_.size(); ++place)
        if (waiting_[place].owner == owner) return place;
    // The size stands for "not found", hence the callers' test against it.
    return waiting_.size();
}

std::deque<WaitingScan> ScanTurns::TakeAll() {
    std::deque<WaitingScan> all;
    all.swap(waiting_);
    return all;
}

}  // namespace Detail
}  // namespace CorvaneScanner
