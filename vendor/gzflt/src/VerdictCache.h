#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <utility>

namespace Gzflt {

// The library's scan cache: the verdict of a file, keyed by its inode and valid while its size, modification and
// change times stay what they were when it was judged. One entry per inode, so a new verdict for a changed file
// replaces the old one; the least recently used entries go first when the cache is full. Used by every worker at
// once: the lock guards the map and the use order.
class VerdictCache {
  public:
    explicit VerdictCache(std::size_t capacity = 65536) : capacity_(capacity) {}

    // The verdict (3 or 4) of the file as it is now, or 0 when none is known.
    std::int32_t Find(const struct stat& status);
    // Keeps the verdict, unless the file changed less than two seconds before the scan began: time stamps are
    // coarse, and a write in the same tick would leave the key unchanged. True when it was kept.
    bool Insert(const struct stat& status, std::int32_t verdict, const struct timespec& scanStart);
    void Erase(dev_t device, ino_t inode);
    void Clear();
    std::size_t Size();

  private:
    struct Entry {
        off_t size;
        struct timespec modified;
        struct timespec changed;
        std::int32_t verdict;
        std::list<std::pair<dev_t, ino_t>>::iterator use;
    };

    const std::size_t capacity_;
    std::mutex lock_;
    std::map<std::pair<dev_t, ino_t>, Entry> entries_;
    std::list<std::pair<dev_t, ino_t>> useOrder_;  // most recent first
};

}  // namespace Gzflt
