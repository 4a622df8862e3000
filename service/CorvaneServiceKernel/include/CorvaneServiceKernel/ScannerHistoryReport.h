#pragma once

#include "CorvaneCommon/ScanMode.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneServiceKernel/ScannerHistoryFate.h"
#include "SF/Archive.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// A path a scan was asked for and did not scan, and why, by the name of the scan history's reason ("Excluded",
// "Missing", "NotReadable", "NotAFile"; empty for a reason this side does not know); or a line that stands for many
// files ("PastTheBound": Path is the user's id; "TimeBound", "NotListed", "NotAnswered": Path is empty), with how
// many in Count (0 for a path of its own); or "HistoryFull" (Path empty): the scan ended early once its user's share
// of the scan history was full, and Count detections found after it were not recorded.
struct ScannerHistoryPathNotScanned {
    std::wstring Path;
    std::wstring Reason;
    std::uint64_t Count = 0;

    void serialize(SF::Archive& ar) { ar& Path& Reason& Count; }
    bool operator==(const ScannerHistoryPathNotScanned& other) const {
        return Path == other.Path && Reason == other.Reason && Count == other.Count;
    }
    bool operator!=(const ScannerHistoryPathNotScanned& other) const { return !(*this == other); }
};

// One stored scan of the scan history.
struct ScannerHistoryReport {
    // How the scan ended, as the scan history numbers it; GaveWay: a scan of a user who is no administrator,
    // stopped to let an administrator's or the scheduled scan run.
    enum EndKind : std::int32_t { Whole = 0, Stopped = 1, EndedEarly = 2, GaveWay = 3 };

    std::uint64_t Id = 0;
    CorvaneCommon::ScanMode::Enum ScanMode = CorvaneCommon::ScanMode::Manual;
    CorvaneCommon::ScanType::Enum ScanType = CorvaneCommon::ScanType::Quick;
    // UTC in the basic ISO 8601 form the scan history stores ("YYYYMMDDTHHMMSS", then "." and six digits of
    // microseconds when they are not all zero). EndTime is empty while the scan runs.
    std::wstring StartTime;
    std::wstring EndTime;
    // "Not readable by the caller": how many objects a scan run for a user who is no administrator left out because
    // that user could not open them for reading. They are counted here and listed nowhere. 0 for every other scan.
    // Last on the wire, after the fields older programs read.
    std::uint64_t NotReadableByCaller = 0;
    // Whether the scan ran to its end (Whole), was stopped, gave way, or ended early; what it covered (the files it
    // finished with); the paths it was asked for and did not scan. After the fields older programs read.
    std::int32_t End = Whole;
    std::uint64_t FilesScanned = 0;
    std::vector<ScannerHistoryPathNotScanned> PathsNotScanned;
    // What the report holds that the program's user is not shown: threats found in objects that user could not read
    // (another user's files, or, in a scan of the machine's lists, any file that user could not read), and paths
    // not scanned that name what that user could not see. Counted here, named nowhere, so that a report with
    // hidden threats never reads as clean; a hidden object the engine could not judge counts in NotReadableByCaller.
    // Both 0 for an administrator, who is shown everything.
    std::uint64_t ThreatsNotShown = 0;
    std::uint64_t PathsNotShown = 0;
    // The files the scan met that are, or hold, an archive its options left closed (Archives off): what they hold
    // was not scanned. 0 from a service or a stored report that does not count them.
    std::uint64_t ArchivesNotOpened = 0;
    // What became of what the report holds, each object counted once by its fate (ScannerHistoryFate), so that the
    // counts a reader sees add up without reading a row: of the objects the program's user is shown, the threats
    // (Fates) and those the engine could not judge (NotJudged); of the threats that user is not shown, their fates
    // (NotShownFates, adding up to ThreatsNotShown), named nowhere. A hidden object not judged counts in
    // NotReadableByCaller. After the fields older programs read.
    ScannerHistoryFates Fates;
    std::uint64_t NotJudged = 0;
    ScannerHistoryFates NotShownFates;
    // Why a scan that failed could not go on, in the words a user is told ("the scan's report could not be stored:
    // the service's data disk is full"); empty for every other scan. Such a scan's End is EndedEarly, which programs
    // that do not read this field know. Last on the wire, after the fields older programs read.
    std::wstring Failure;
    // Of the objects not judged that the program's user is shown (NotJudged), those the engine failed on for its own
    // sake (its scanning process ended, or none could be had), not for their content: counted apart from those it
    // could not read or scan in full. Last on the wire, after the fields older programs read.
    std::uint64_t NotJudgedByEngine = 0;
    // Who started the scan (a user's id), so that a page showing another user's scan can say whose it is; the
    // service's own runs (the schedule's) carry ServiceStarter, a report from before starters were kept and a service
    // that does not send it UnknownStarter, which a page takes for the reader's own. Last on the wire, after the
    // fields older programs read.
    static constexpr std::uint32_t ServiceStarter = 0xFFFFFFFFu;
    static constexpr std::uint32_t UnknownStarter = 0xFFFFFFFEu;
    std::uint32_t StartedBy = UnknownStarter;
    // The restored counts of Fates and NotShownFates (a detection moved to the quarantine that its user restored
    // since, which older services counted as Ignored) travel here, last on the wire, after the fields older programs
    // read; the six counts of each ScannerHistoryFates keep their place.

    bool RanToItsEnd() const { return End == Whole; }
    bool Failed() const { return End == EndedEarly && !Failure.empty(); }

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Id & ScanMode & ScanType & StartTime & EndTime & NotReadableByCaller & End & FilesScanned &
            PathsNotScanned & ThreatsNotShown & PathsNotShown & ArchivesNotOpened & Fates & NotJudged & NotShownFates &
            Failure & NotJudgedByEngine & StartedBy & Fates.Restored & NotShownFates.Restored;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
