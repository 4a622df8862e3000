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
// what became of it, so that the counts add up to the total.
struct ScanOutcome {
    enum Kind {
        // Still infected or suspicious, the action not yet carried out: a threat waiting for the user.
        Waiting,
        Deleted,
        Quarantined,
        // Disinfected, or no longer found infected and kept.
        Disinfected,
        // The user chose to leave it, or restored it from the quarantine.
        Ignored,
        // The chosen action did not leave the object clean or gone.
        Failed,
        // The engine gave no verdict on it (not scanned in full, or unreadable); nothing is done to it.
        NotJudged,
    };

    // The scan records an object it could not judge with action None, and no action of the user's can give a
    // detection that action (the pages never offer it and the service keeps it to administrators).
    static bool IsNotJudged(const CorvaneServiceKernel::ScannerHistoryInfectedObject& object);
    // A detection moved to the quarantine whose file is back at its path: restored since (the report keeps Moved;
    // LoadReportObjects notes it).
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
        // Waiting threats are counted here once a clean ran: the threat is still there.
        std::uint64_t Failed = 0;
        // The files not judged, those not readable by the caller among them.
        std::uint64_t NotJudged = 0;
        std::uint64_t NotReadableByCaller = 0;
        // Threats the report holds in files the caller may not read (another user's): counted in Total, listed
        // nowhere, never "No threats found".
        std::uint64_t NotShown = 0;
        // How the scan ended (the history's number: 0 it ran to its end, 1 stopped, 2 ended early) and the files
        // it finished with: a scan that did not run to its end covered only those.
        std::int32_t End = CorvaneServiceKernel::ScannerHistoryReport::Whole;
        std::uint64_t FilesScanned = 0;
        // The files the scan left closed as archives (Archives off): what they hold was not scanned.
        std::uint64_t ArchivesNotOpened = 0;
        bool Whole() const { return End == CorvaneServiceKernel::ScannerHistoryReport::Whole; }
        // Total less the objects not judged.
        std::uint64_t Threats() const { return Total - NotJudged; }
        // The objects not judged that the report lists (the rest it only counts).
        std::uint64_t ListedNotJudged() const { return NotJudged - NotReadableByCaller; }
        // Objects a scan as the caller could not open are counted by the report, not listed: they are not judged.
        void AddNotReadableByCaller(std::uint64_t count) {
            Total += count;
            NotJudged += count;
            NotReadableByCaller += count;
        }
        void AddNotShown(std::uint64_t count) {
            Total += count;
            NotShown += count;
        }
    };
    static Counts Count(const std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>& objects);
    // What every page that sums up a report shows: its objects counted, with the files the report only counts.
    static Counts Count(const CorvaneServiceKernel::ScannerHistoryReport& report,
                        const std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>& objects);
    // What a scan found, in words, translated: "No threats found" when it found none, else the number found, with
    // how many of them the caller is not shown. A scan that did not run to its end, or left archives closed, never
    // says none were found: "No threats in what was scanned".
    static std::wstring Verdict(const Counts& counts);
    // The verdict's "state" for the style sheet: "clean" without threats, "partial" without threats in a scan that
    // did not run to its end or left archives closed, "threats" while one is still there, "handled" when every
    // threat found was dealt with.
    static const wchar_t* VerdictState(const Counts& counts);
    // How many archives the scan did not open and why, translated; empty when it opened every one it met.
    static std::wstring ArchivesNotOpenedWords(const Counts& counts);
    // The title of a report's outcome, translated: "Scan stopped", "Scan ended early", else empty (the page's own).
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
    // The objects in the order the tables list them: by path as a file manager orders names, numbers by their value
    // (the scan records them as its workers find them, in no order a reader could follow), then by the order the
    // report holds them.
    static void SortByPath(std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>& objects);
};

}  // namespace View

namespace Presenter {

// The note LoadReportObjects leaves in a restored object's record.
extern const wchar_t* const RestoredNote;

// Every object of the report, read from the service a batch at a time (a full scan's report may hold thousands);
// none without a connection. A remote failure passes to the caller. An object the report has in the quarantine
// (Moved) whose path leads to a file again, as this user sees it, was restored since: the record's fourth text,
// empty for such an object, then reads RestoredNote.
std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> LoadReportObjects(std::uint64_t report);

}  // namespace Presenter
}  // namespace CorvaneDesktop
