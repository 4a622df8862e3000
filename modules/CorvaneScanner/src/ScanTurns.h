#pragma once

#include "CorvaneCommon/ScanMode.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneScanner/Caller.h"
#include "RunControl.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace CorvaneScanner {
namespace Detail {

// A scan asked for by a user who is no administrator while the scanner was another's: what starts it when its turn
// comes (`caller` with `asCaller`, for a run with that user's access; a quick or full run is the service's); or a run
// of that user's that had its turn and stands parked (`parked`), which goes on when its turn comes again.
struct WaitingScan {
    CorvaneCommon::ScanMode::Enum scanMode = CorvaneCommon::ScanMode::Manual;
    CorvaneCommon::ScanType::Enum scanType = CorvaneCommon::ScanType::Quick;
    std::uint32_t processId = 0;
    std::uint32_t owner = 0;
    bool asCaller = false;
    Caller caller;
    std::shared_ptr<RunControl> parked;
};

// The users' turns at the one scanner: a queue of one place per user, first asked first served. A user's later
// request takes the place of the one that waits (the scan the user asked for last is the one that starts) and keeps
// its place, so asking again neither moves a user forward nor back; a user who asks while no place of theirs waits
// goes to the back. A user's run holds the scanner for its turn (Turn, from its start or from when it went on) while
// another waits; then it is parked at the back (Park), the first who waits takes the scanner, and the turns go round
// until every run has ended. A parked run's place holds the run: a request of its user leaves it as it is.
//
// Threads: none; the scanner's claim lock guards it.
class ScanTurns {
  public:
    static constexpr std::chrono::seconds Turn{30};

    // Puts the request in its user's place: false when the user had one already (now holding this request). The
    // place of a parked run is never given to a request (its user's run holds it).
    bool Wait(WaitingScan request);
    // Puts a run that had its turn at the back, in its user's place.
    void Park(WaitingScan parked);
    bool Empty() const { return waiting_.empty(); }
    std::size_t Size() const { return waiting_.size(); }
    // The first who waits; null when no one does.
    const WaitingScan* First() const { return waiting_.empty() ? nullptr : &waiting_.front(); }
    // The first who waits, taken out; there must be one.
    WaitingScan TakeFirst();
    // How many wait before the user's place (its place's index); Size() when the user has none.
    std::size_t PlaceOf(std::uint32_t owner) const;
    // Whether the user's place holds a parked run of theirs.
    bool Parks(std::uint32_t owner) const;
    // Every request that waits, taken out (a module that stops starts none of them).
    std::deque<WaitingScan> TakeAll();

  private:
    std::deque<WaitingScan> waiting_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
