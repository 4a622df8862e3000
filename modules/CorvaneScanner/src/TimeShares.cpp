/*
 * Charges worker time to owner ids and tells when an owner has used up its share. Before Start,
 * Spend drops what it is given and Spent answers false, whereas Bound and LeftOut take effect at
 * once.
 */
#include "TimeShares.h"

namespace CorvaneScanner {
namespace Detail {

void TimeShares::Start(Duration share, std::uint64_t workers) {
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = true;
    share_ = share;
    workers_ = workers == 0 ? 1 : workers;
}

void TimeShares::Bound(std::uint32_t owner, Duration share) {
    std::lock_guard<std::mutex> lock(mutex_);
    bounds_[owner] = share;
}

bool TimeShares::Spent(std::uint32_t owner) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) return false;
    const auto spent = spent_.find(owner);
    const auto bound = bounds_.find(owner);
    const Duration share = bound == bounds_.end() ? share_ : bound->second;
    // With 4 workers and a share of 10 s, an owner is spent once 40 s are charged; one with no
    // time charged is not, even with a share of zero.
    return spent != spent_.end() && spent->second / static_cast<std::int64_t>(workers_) >= share;
}

void TimeShares::Spend(std::uint32_t owner, Duration spent) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (started_) spent_[owner] += spent;
}

void TimeShares::LeftOut(std::uint32_t owner) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++leftOut_[owner];
}

std::map<std::uint32_t, std::uint64_t> TimeShares::LeftOutCounts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return leftOut_;
}

}  // namespace Detail
}  // namespace CorvaneScanner
