#pragma once

#include "CorvaneAntiMalwareEngine/ObjectStatus.h"
#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "SF/Archive.h"

#include <cstdint>

namespace CorvaneServiceKernel {

// What became of one object of a scan report. The scan history's own kinds overlap (an ignored object is also
// infected, an object the engine could not judge is also failed); an object has one fate, so counts by fate add up
// to what the report holds. Bits, so that one list may take several fates.
struct ScannerHistoryFate {
    enum Enum : std::uint32_t {
        // Infected or suspicious, its action not carried out: a threat waiting for the user.
        Waiting = 1,
        // The chosen action did not leave the object clean or gone.
        Failed = 2,
        // Deleted, now or at the next restart.
        Deleted = 4,
        // In the quarantine, now or at the next restart.
        Quarantined = 8,
        // Disinfected, or no longer found infected and kept.
        Disinfected = 16,
        // Left by the user's choice.
        Ignored = 32,
        // The engine gave no verdict on it (not scanned in full, unreadable): no threat, and nothing is done to it.
        NotJudged = 64,
        // Moved to the quarantine, and back at its path since: the user restored it.
        Restored = 128,
    };
    static constexpr std::uint32_t Threats =
        Waiting | Failed | Deleted | Quarantined | Disinfected | Ignored | Restored;
    static constexpr std::uint32_t Every = Threats | NotJudged;

    // The scan records an object it could not judge with action None, which no action of a user's gives a
    // detection. `restored`: the object was moved to the quarantine and a file is at its path again, which only a
    // restore puts there (nothing tells the report of one). `actionFailed`: a clean ran over the object and recorded
    // why its action did not leave it dealt with; a threat still there after that failed, it is not waiting.
    static Enum Of(CorvaneAntiMalwareEngine::ObjectStatus::Enum status,
                   CorvaneAntiMalwareEngine::ScanAction::Enum action, bool restored, bool actionFailed = false) {
        using CorvaneAntiMalwareEngine::ObjectStatus;
        using CorvaneAntiMalwareEngine::ScanAction;
        if ((status == ObjectStatus::ScanFailed || status == ObjectStatus::PasswordProtected) &&
            action == ScanAction::None)
            return NotJudged;
        switch (status) {
            case ObjectStatus::Deleted:
            case ObjectStatus::DeletedReboot:
                return Deleted;
            case ObjectStatus::Moved:
                return restored ? Restored : Quarantined;
            case ObjectStatus::MovedReboot:
                return Quarantined;
            case ObjectStatus::Disinfected:
            case ObjectStatus::Clean:
                return Disinfected;
            case ObjectStatus::Infected:
            case ObjectStatus::Suspicious:
                return action == ScanAction::Skip ? Ignored : actionFailed ? Failed : Waiting;
            default:
                // A detection the cleaner could not act on (gone, changed, unreadable) or an action that failed.
                return action == ScanAction::Skip ? Ignored : Failed;
        }
    }
};

// How many threats met each fate (ScannerHistoryFate, NotJudged aside: an object not judged is no threat).
struct ScannerHistoryFates {
    std::uint64_t Waiting = 0;
    std::uint64_t Failed = 0;
    std::uint64_t Deleted = 0;
    std::uint64_t Quarantined = 0;
    std::uint64_t Disinfected = 0;
    std::uint64_t Ignored = 0;
    // Not part of this struct's own wire form, which keeps the six counts older programs read: a report sends it last
    // (ScannerHistoryReport::serialize).
    std::uint64_t Restored = 0;

    std::uint64_t Total() const { return Waiting + Failed + Deleted + Quarantined + Disinfected + Ignored + Restored; }
    // Counts one threat of that fate; NotJudged counts nowhere here.
    void Add(ScannerHistoryFate::Enum fate) {
        switch (fate) {
            case ScannerHistoryFate::Waiting:
                ++Waiting;
                break;
            case ScannerHistoryFate::Failed:
                ++Failed;
                break;
            case ScannerHistoryFate::Deleted:
                ++Deleted;
                break;
            case ScannerHistoryFate::Quarantined:
                ++Quarantined;
                break;
            case ScannerHistoryFate::Disinfected:
                ++Disinfected;
                break;
            case ScannerHistoryFate::Ignored:
                ++Ignored;
                break;
            case ScannerHistoryFate::Restored:
                ++Restored;
                break;
            case ScannerHistoryFate::NotJudged:
                break;
        }
    }
    bool operator==(const ScannerHistoryFates& other) const {
        return Waiting == other.Waiting && Failed == other.Failed && Deleted == other.Deleted &&
               Quarantined == other.Quarantined && Disinfected == other.Disinfected && Ignored == other.Ignored &&
               Restored == other.Restored;
    }
    bool operator!=(const ScannerHistoryFates& other) const { return !(*this == other); }

    void serialize(SF::Archive& ar) { ar& Waiting& Failed& Deleted& Quarantined& Disinfected& Ignored; }
};

}  // namespace CorvaneServiceKernel
