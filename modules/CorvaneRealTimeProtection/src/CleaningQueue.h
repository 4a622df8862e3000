#pragma once

#include "InfectedObject.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace CorvaneRealTimeProtection {
namespace Detail {

// The detections waiting for the cleaning threads, one queue for each owner of a detected file, taken in turn: a
// user who floods a watched folder with detections of their own files waits behind their own, and every other
// owner's next detection is the next but one to be cleaned and recorded. Bounded in entries and in bytes (what a
// waiting detection holds, its path above all: a user chooses how long the paths are), for each owner and for all
// the users together; root's detections (the machine's files and boot sectors) have their own bound alone, so no
// user's flood can keep the machine's from being queued. Past a bound the detection is not queued and Push says so;
// its file stays refused at every open.
//
// Threads: any thread pushes and takes; mutex_ guards everything.
class CleaningQueue {
  public:
    struct Bounds {
        std::size_t entriesPerOwner;
        std::uint64_t bytesPerOwner;
        std::size_t entries;
        std::uint64_t bytes;
    };
    // 16,384 detections (the queue's size for everyone before) and 16 MiB for each owner, 65,536 and 64 MiB for all
    // users together: a burst of detections of short paths (an archive's members) is queued whole, a flood of long
    // paths stops at about a thousand of its owner's.
    static constexpr Bounds DefaultBounds{16384, 16ull << 20, 65536, 64ull << 20};

    explicit CleaningQueue(Bounds bounds = DefaultBounds);

    // What a waiting detection holds, for the bounds.
    static std::uint64_t BytesOf(const InfectedObject& object);

    // Queues the detection, or gives it back when its owner's share or the users' is full.
    std::unique_ptr<InfectedObject> Push(std::unique_ptr<InfectedObject> object);
    // The next detection, the owners taken in turn; null when none waits.
    std::unique_ptr<InfectedObject> Take();
    // The most bytes the queue held since the last call, which starts counting anew.
    std::uint64_t TakePeakBytes();
    std::size_t Size() const;
    void Clear();
    // Bounds a test can reach without a flood of thousands of detections.
    void SetBoundsForTesting(Bounds bounds);

  private:
    struct Owner {
        std::deque<std::unique_ptr<InfectedObject>> waiting;
        std::uint64_t bytes = 0;
    };

    Bounds bounds_;
    mutable std::mutex mutex_;
    std::map<std::uint32_t, Owner> owners_;
    // The owner whose detection was taken last: the next is taken from the one after it.
    std::uint32_t lastTaken_ = 0;
    bool anyTaken_ = false;
    std::size_t usersEntries_ = 0;
    std::uint64_t usersBytes_ = 0;
    std::size_t entries_ = 0;
    std::uint64_t bytes_ = 0;
    std::uint64_t peakBytes_ = 0;
};

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
