/*
 * Pairs a map from device and inode to a verdict with a list of the same keys in order of use.
 * Each map entry holds the iterator of its list node, so a hit or a removal needs no search
 * through the list. Both containers must change together under the lock, or an entry would point
 * at a node that is gone.
 */
#include "VerdictCache.h"

namespace Gzflt {

namespace {

bool Same(const struct timespec& left, const struct timespec& right) {
    return left.tv_sec == right.tv_sec && left.tv_nsec == right.tv_nsec;
}

// Whether time lies less than two seconds before start (or after it).
bool Recent(const struct timespec& time, const struct timespec& start) {
    // With a start at 12.0 s, a time of 10.5 s gives 1.5 s and is recent, while 10.0 s gives
    // exactly 2 s and is not. A later time gives a negative difference, so it counts as recent.
    const std::int64_t nanoseconds = (static_cast<std::int64_t>(start.tv_sec) - time.tv_sec) * 1000000000LL +
                                     (static_cast<std::int64_t>(start.tv_nsec) - time.tv_nsec);
    return nanoseconds < 2000000000LL;
}

}  // namespace

std::int32_t VerdictCache::Find(const struct stat& status) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = entries_.find({status.st_dev, status.st_ino});
    if (found == entries_.end()) return 0;
    const Entry& entry = found->second;
    // A changed file reads as unknown; its entry stays until it is replaced, erased or pushed out.
    if (entry.size != status.st_size || !Same(entry.modified, status.st_mtim) || !Same(entry.changed, status.st_ctim))
        return 0;
    // Splicing moves the node without invalidating its iterator, so entry.use stays good.
    useOrder_.splice(useOrder_.begin(), useOrder_, entry.use);
    return entry.verdict;
}

bool VerdictCache::Insert(const struct stat& status, std::int32_t verdict, const struct timespec& scanStart) {
    if (Recent(status.st_mtim, scanStart) || Recent(status.st_ctim, scanStart)) return false;
    std::lock_guard<std::mutex> guard(lock_);
    const std::pair<dev_t, ino_t> key{status.st_dev, status.st_ino};
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        if (entries_.size() >= capacity_ && !useOrder_.empty()) {
            // The map entry goes first, because its key is read from the list node that is dropped
            // next.
            entries_.erase(useOrder_.back());
            useOrder_.pop_back();
        }
        useOrder_.push_front(key);
        found = entries_.emplace(key, Entry{0, {}, {}, 0, useOrder_.begin()}).first;
    } else {
        useOrder_.splice(useOrder_.begin(), useOrder_, found->second.use);
    }
    Entry& entry = found->second;
    entry.size = status.st_size;
    entry.modified = status.st_mtim;
    entry.changed = status.st_ctim;
    entry.verdict = verdict;
    return true;
}

void VerdictCache::Erase(dev_t device, ino_t inode) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = entries_.find({device, inode});
    if (found == entries_.end()) return;
    useOrder_.erase(found->second.use);
    entries_.erase(found);
}

void VerdictCache::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.clear();
    useOrder_.clear();
}

std::size_t VerdictCache::Size() {
    std::lock_guard<std::mutex> guard(lock_);
    return entries_.size();
}

}  // namespace Gzflt
