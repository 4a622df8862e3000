/*
 * Holds detections in one first-in, first-out queue per owner and hands them out in rising order
 * of owner number, wrapping round at the end. Push and Take keep the byte and entry totals in step
 * under one lock.
 */
#include "CleaningQueue.h"

#include <algorithm>

namespace CorvaneRealTimeProtection {
namespace Detail {

constexpr CleaningQueue::Bounds CleaningQueue::DefaultBounds;

namespace {

// The machine's own files: root's.
bool MachinesOwner(std::uint32_t owner) { return owner == 0; }

}  // namespace

CleaningQueue::CleaningQueue(Bounds bounds) : bounds_(bounds) {}

void CleaningQueue::SetBoundsForTesting(Bounds bounds) {
    std::lock_guard<std::mutex> lock(mutex_);
    bounds_ = bounds;
}

// Counts string capacity, not length. Push adds this amount and Take computes it again to subtract
// it, so a detection must not change while it waits.
std::uint64_t CleaningQueue::BytesOf(const InfectedObject& object) {
    return sizeof(InfectedObject) + (object.path.capacity() + object.threatName.capacity()) * sizeof(wchar_t);
}

std::unique_ptr<InfectedObject> CleaningQueue::Push(std::unique_ptr<InfectedObject> object) {
    const std::uint64_t bytes = BytesOf(*object);
    const std::uint32_t owner = object->owner;
    std::lock_guard<std::mutex> lock(mutex_);
    Owner& queue = owners_[owner];
    const bool user = !MachinesOwner(owner);
    // Compares with the room left: with 10 of 16 MiB used, a detection of exactly 6 MiB still
    // fits.
    if (queue.waiting.size() >= bounds_.entriesPerOwner || bytes > bounds_.bytesPerOwner - queue.bytes ||
        (user && (usersEntries_ >= bounds_.entries || bytes > bounds_.bytes - usersBytes_))) {
        // The lookup above may have just created this owner, and Take reads the front of an
        // owner's queue without checking for an empty one.
        if (queue.waiting.empty()) owners_.erase(owner);
        return object;
    }
    queue.waiting.push_back(std::move(object));
    queue.bytes += bytes;
    if (user) {
        ++usersEntries_;
        usersBytes_ += bytes;
    }
    ++entries_;
    bytes_ += bytes;
    peakBytes_ = std::max(peakBytes_, bytes_);
    return nullptr;
}

std::unique_ptr<InfectedObject> CleaningQueue::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (owners_.empty()) return nullptr;
    // upper_bound works even when the last owner is gone from the map: after 1000, owners 0 and
    // 1001 give 1001, then 0. Without anyTaken_, the initial lastTaken_ of 0 would pass over owner
    // 0 on the first call.
    auto next = anyTaken_ ? owners_.upper_bound(lastTaken_) : owners_.begin();
    if (next == owners_.end()) next = owners_.begin();
    Owner& queue = next->second;
    std::unique_ptr<InfectedObject> object = std::move(queue.waiting.front());
    queue.waiting.pop_front();
    const std::uint64_t bytes = BytesOf(*object);
    queue.bytes -= bytes;
    if (!MachinesOwner(next->first)) {
        --usersEntries_;
        usersBytes_ -= bytes;
    }
    --entries_;
    bytes_ -= bytes;
    lastTaken_ = next->first;
    anyTaken_ = true;
    if (queue.waiting.empty()) owners_.erase(next);
    return object;
}

std::uint64_t CleaningQueue::TakePeakBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::uint64_t peak = peakBytes_;
    // What still waits counts towards the next peak, so it restarts from there, not from zero.
    peakBytes_ = bytes_;
    return peak;
}

std::size_t CleaningQueue::Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

void CleaningQueue::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    owners_.clear();
    usersEntries_ = entries_ = 0;
    usersBytes_ = bytes_ = peakBytes_ = 0;
}

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
