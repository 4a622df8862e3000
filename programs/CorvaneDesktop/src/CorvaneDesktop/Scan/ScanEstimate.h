#pragma once

#include <cstdint>

namespace CorvaneDesktop {
namespace Presenter {

// The time to go that the scanning page shows. The scanner's own estimate follows the files counted so far and
// the speed of the last ones, so it leaps from one report to the next; the page shows a steadier figure made from
// it (the rule is in the folder's README). For the user-interface loop's thread only.
class ScanEstimate {
  public:
    // The share of the gap to the scanner's estimate that one report closes.
    static constexpr double Weight = 0.2;
    // One report moves the shown figure by at most this share of it, and by at most this many seconds when that
    // share is smaller (so a short estimate can still reach the scanner's).
    static constexpr double MaxShare = 0.1;
    static constexpr double MinStep = 30;

    // Forgets the run: the next report is taken as it stands.
    void Reset();
    // The seconds to show for a report of the running scan, from its elapsed seconds, its position in percent and
    // the scanner's estimate in seconds. A report whose elapsed time went back is taken as a new run's first.
    std::uint64_t Next(std::uint64_t elapsed, double position, std::uint64_t estimated);

  private:
    bool started_ = false;
    std::uint64_t elapsed_ = 0;
    double shown_ = 0;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
