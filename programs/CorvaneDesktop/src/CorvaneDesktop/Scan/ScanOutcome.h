#pragma once

#include "CorvaneServiceKernel/ScannerHistoryInfectedObject.h"
#include "CorvaneServiceKernel/ScannerHistoryReport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace View {

// What the scan pages tell of each object of a report. The service's counts by kind overlap (an ignored object
// is also infected, an object the engine could not judge is also "failed"); the pages count each object once, by
// what became of it (the service's counts by fate, ScannerHistoryFate), so that the counts add up to the total.
struct ScanOutcome {
    enum Kind {
        // Still infected or suspicious, the action not yet carried out: a threat waiting for the user.
        Waiting,
        Deleted,
        Quarantined,
        // Disinfected, or no longer found infected and kept.
        Disinfected,
        // The user chose to leave it.
        Ignored,
        // Quarantined, and restored from the quarantine since: the file is back at its path.
        Restored,
        // The chosen action did not leave the object clean or gone.
        Failed,
        // The engine gave no verdict on it (not scanned in full, or unreadable); nothing is done to it.
        NotJudged,
    };

    // The scan records an object it could not judge with action None, and no action of the user's can give a
    // detection that action (the pages never offer it and the service keeps it to administrators).
    static bool IsNotJudged(const CorvaneServiceKernel::ScannerHistoryInfectedObject& object);
    // A detection moved to the quarantine whose file is back at its path: restored since (the report keeps Moved;
    // the service notes it in the record's fourth text).
    static bool IsRestored(const CorvaneServiceKernel::ScannerHistoryInfectedObject& object);
    // A detection that waits for an action: the only rows the pages offer an action for.
    static bool IsActionable(const CorvaneServiceKernel::ScannerHistoryInfectedObject& object);
    static Kind KindOf(const CorvaneServiceKernel::ScannerHistoryInfectedObject& object);

    // Why an object was not judged, in words, translated: the service's reason, or for an older report what its
    // status tells.
    static std::wstring NotJudgedReason(const CorvaneServiceKernel::ScannerHistoryInfectedObject& object);
    // Why the action chosen for a detection failed, in words a user can act on, translated, from the service's
    // reason; empty when the service named none.
    static std::wstring ActionFailedWords(const CorvaneServiceKernel::ScannerHistoryInfectedObject& object);
    // Why a threat is still there after a clean ran over it whose record names no reason, translated: a Disinfect the
    // engine could not carry out, or another action that left it.
    static std::wstring StillThereWords(const CorvaneServiceKernel::ScannerHistoryInfectedObject& object);
    // What kind of finding a threat is: a suspicious object is named so, as the report's status names it, never by
    // the kind the engine gives every finding it did not type (a virus); a threat by its kind's name.
    static std::wstring KindWords(const CorvaneServiceKernel::ScannerHistoryInfectedObject& object);
    // The status of an object in words, translated; never the enumerator's name. A failed action says why.
    static std::wstring StatusWords(const CorvaneServiceKernel::ScannerHistoryInfectedObject& object);

    struct Counts {
        std::uint64_t Total = 0;
        std::uint64_t Deleted = 0;
        std::uint64_t Quarantined = 0;
        std::uint64_t Disinfected = 0;
        std::uint64_t Ignored = 0;
        std::uint64_t Restored = 0;
        // Found and not acted on yet: no clean has carried out an action on them.
        std::uint64_t Waiting = 0;
        // An action ran and did not leave the object clean or gone.
        std::uint64_t Failed = 0;
        // The files not judged, those not readable by the caller and those the scan engine failed on (its own
        // failure, not the files') among them.
        std::uint64_t NotJudged = 0;
        std::uint64_t NotReadableByCaller = 0;
        std::uint64_t NotJudgedByEngine = 0;
        // Threats the report holds in files the caller may not read (another user's): counted in Total and by what
        // became of them, listed nowhere, never "No threats found".
        std::uint64_t NotShown = 0;
        // How the scan ended (the history's number: 0 it ran to its end, 1 stopped, 2 ended early) and the files
        // it finished with: a scan that did not run to its end covered only those.
        std::int32_t End = CorvaneServiceKernel::ScannerHistoryReport::Whole;
        std::uint64_t FilesScanned = 0;
        // The files the scan left closed as archives (Archives off): what they hold was not scanned.
        std::uint64_t ArchivesNotOpened = 0;
        // Why a scan that failed could not go on, in the service's words; empty for every other scan.
        std::wstring Failure;
        // A quick scan that its own time bound ended (it left files, counted in a line of what was not scanned).
        bool TimeBound = false;
        bool Whole() const { return End == CorvaneServiceKernel::ScannerHistoryReport::Whole; }
        // The threats still there, whether waiting or failed.
        std::uint64_t Remaining() const { return Waiting + Failed; }
        // Total less the objects not judged.
        std::uint64_t Threats() const { return Total - NotJudged; }
        // The threats the report lists (those not shown it only counts): what a table of threats holds.
        std::uint64_t ListedThreats() const { return Threats() - NotShown; }
        // The objects not judged that the report lists (the rest it only counts).
        std::uint64_t ListedNotJudged() const { return NotJudged - NotReadableByCaller; }
    };
    // What every page that sums up a report shows, from the service's counts by fate in the report's record (no
    // row is read): the objects the caller is shown and the threats it is not, each by what became of it, and the
    // files a scan as the caller could not open, which count as not judged.
    static Counts Count(const CorvaneServiceKernel::ScannerHistoryReport& report);
    // What a scan found, in words, translated: "No threats found" when it found none, else the number found, with
    // how many of them the caller is not shown. A scan that did not run to its end, or left archives closed, never
    // says none were found: "No threats in what was scanned".
    static std::wstring Verdict(const Counts& counts);
    // The verdict's "state" for the style sheet: "clean" without threats, "partial" without threats in a scan that
    // did not run to its end or left archives closed, "threats" while one is still there (shown to the caller or
    // not), "handled" when every
    // threat found was dealt with.
    static const wchar_t* VerdictState(const Counts& counts);
    // How many archives the scan did not open and why, translated; empty when it opened every one it met.
    static std::wstring ArchivesNotOpenedWords(const Counts& counts);
    // The title of a report's outcome, translated: "Scan stopped", "Scan ended early", "Scan failed", else empty (the
    // page's own).
    static std::wstring EndTitle(const Counts& counts);
    // What a scan that did not run to its end covered, in words, translated; empty for a whole scan.
    static std::wstring Coverage(const Counts& counts);
    // Why a path the scan was asked for was not scanned, in words, translated, from the history's reason name and
    // what the path is (a folder or not).
    static std::wstring NotScannedWords(const std::wstring& reason, const std::wstring& path);
    // "<path>: <why>" for each path not scanned, the path as the pages show paths.
    static std::vector<std::wstring> NotScannedLines(
        const std::vector<CorvaneServiceKernel::ScannerHistoryPathNotScanned>& paths);
    static std::vector<std::wstring> NotScannedLines(const CorvaneServiceKernel::ScannerHistoryReport& report) {
        return NotScannedLines(report.PathsNotScanned);
    }
    // The lines one under the other, as one text for an element that keeps line breaks.
    static std::wstring JoinLines(const std::vector<std::wstring>& lines);
};

}  // namespace View

namespace Presenter {

// The note the service leaves in a restored object's record (its fourth text): an object the report has in the
// quarantine (Moved) whose path leads to a file again was restored since.
extern const wchar_t* const RestoredNote;

// A page of the report's objects of those fates (ScannerHistoryFate's bits) that this user is shown, in the report's
// order: at most `limit` of them from position `offset`, read from the service, whose replies may hold fewer (a
// report may hold thousands of rows: no page reads them all); none without a connection. A remote failure passes to
// the caller.
std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> LoadReportPage(std::uint64_t report,
                                                                               std::uint32_t fates,
                                                                               std::uint64_t offset,
                                                                               std::uint64_t limit);

}  // namespace Presenter
}  // namespace CorvaneDesktop
