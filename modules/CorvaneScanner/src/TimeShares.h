#pragma once

#include "TimeHelper/Clock.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace CorvaneScanner {
namespace Detail {

// Each user's share of a quick scan's time, as each has a share of its files and bytes (ListedFiles): the time the
// scanning workers spent on a user's listed files, over the number of workers (the part of the scan's own time the
// user took), may reach the share; the user's files a worker takes after that are not scanned but counted, in the
// user's one line of files past the bound. The machine's own files (charged to one owner) have a share of their own,
// larger (Bound): they are scanned first, nothing a user runs ends their part early, and their part ends before the
// scan's own bound.
//
// Threads: the scanning workers all use it; mutex_ guards everything.
class TimeShares {
  public:
    typedef TimeHelper::Clock::SteadyTime::duration Duration;

    // Gives each user `share` of the time of a scan with `workers` scanning workers; until then nothing is spent.
    void Start(Duration share, std::uint64_t workers);
    // Gives `owner` a share of its own instead.
    void Bound(std::uint32_t owner, Duration share);
    // Whether the user's share is spent: its next file is left out.
    bool Spent(std::uint32_t owner) const;
    void Spend(std::uint32_t owner, Duration spent);
    void LeftOut(std::uint32_t owner);
    // How many of each user's files were left out for its share of the time.
    std::map<std::uint32_t, std::uint64_t> LeftOutCounts() const;

  private:
    mutable std::mutex mutex_;
    bool started_ = false;
    Duration share_{};
    std::uint64_t workers_ = 1;
    std::map<std::uint32_t, Duration> bounds_;
    std::map<std::uint32_t, Duration> spent_;
    std::map<std::uint32_t, std::uint64_t> leftOut_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
