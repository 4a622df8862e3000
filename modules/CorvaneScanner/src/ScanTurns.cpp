#include "ScanTurns.h"

#include <utility>

namespace CorvaneScanner {
namespace Detail {

constexpr std::chrono::seconds ScanTurns::Turn;

bool ScanTurns::Wait(WaitingScan request) {
    const std::size_t place = PlaceOf(request.owner);
    if (place < waiting_.size()) {
        waiting_[place] = std::move(request);
        return false;
    }
    waiting_.push_back(std::move(request));
    return true;
}

WaitingScan ScanTurns::TakeFirst() {
    WaitingScan first = std::move(waiting_.front());
    waiting_.pop_front();
    return first;
}

std::size_t ScanTurns::PlaceOf(std::uint32_t owner) const {
    for (std::size_t place = 0; place < waiting_.size(); ++place)
        if (waiting_[place].owner == owner) return place;
    return waiting_.size();
}

std::deque<WaitingScan> ScanTurns::TakeAll() {
    std::deque<WaitingScan> all;
    all.swap(waiting_);
    return all;
}

}  // namespace Detail
}  // namespace CorvaneScanner
