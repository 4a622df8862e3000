/*
 * Turns the service's scan records and reports into what the pages show: one kind for each object,
 * its status and reasons in words, and the counts with the verdict drawn from them. The View
 * functions keep no state; Count fills a Counts from a report, and the verdict, title and coverage
 * functions work from that. A record's ExtraText can hold a not-judged reason, a failed action's
 * reason or the restored note, so status and action have to be looked at before it is read.
 * LoadReportPage is the part that calls the service for rows.
 */
#include "CorvaneDesktop/Scan/ScanOutcome.h"

#include "CorvaneAntiMalwareEngine/ThreatType.h"
#include "CorvaneClient/CorvaneCommon/ScanEndWords.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Scan/ScanTexts.h"
#include "CorvaneDesktop/Shell/Translation.h"

#include <utility>

namespace CorvaneDesktop {
namespace View {

namespace {

using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneServiceKernel::ScannerHistoryInfectedObject;

}  // namespace

// The action matters as much as the status: ScanFailed with None is a file without a verdict,
// while ScanFailed with Disinfect is a detection whose action failed.
bool ScanOutcome::IsNotJudged(const ScannerHistoryInfectedObject& object) {
    return (object.ObjectStatus == ObjectStatus::ScanFailed ||
            object.ObjectStatus == ObjectStatus::PasswordProtected) &&
           object.ScanAction == ScanAction::None;
}

// Moved alone means the file is still in the quarantine; the note has to match exactly, and under
// another status it does not count.
bool ScanOutcome::IsRestored(const ScannerHistoryInfectedObject& object) {
    return object.ObjectStatus == ObjectStatus::Moved && object.ExtraText == Presenter::RestoredNote;
}

bool ScanOutcome::IsActionable(const ScannerHistoryInfectedObject& object) {
    return object.ObjectStatus == ObjectStatus::Infected || object.ObjectStatus == ObjectStatus::Suspicious;
}

// The service's rule, so a row reads as the counts count it.
ScanOutcome::Kind ScanOutcome::KindOf(const ScannerHistoryInfectedObject& object) {
    using CorvaneServiceKernel::ScannerHistoryFate;
    // The fourth text of a threat still there names why the action a clean carried out failed (the service carries
    // a not-judged reason or the restored note there only for other statuses).
    const bool actionFailed = !object.ExtraText.empty() && !IsRestored(object);
    // For example, an Infected record with "NotPermitted" passes restored as false and
    // actionFailed as true; a Moved record with "Restored" passes the reverse.
    switch (ScannerHistoryFate::Of(object.ObjectStatus, object.ScanAction, IsRestored(object), actionFailed)) {
        case ScannerHistoryFate::Waiting:
            return Waiting;
        case ScannerHistoryFate::Failed:
            return Failed;
        case ScannerHistoryFate::Deleted:
            return Deleted;
        case ScannerHistoryFate::Quarantined:
            return Quarantined;
        case ScannerHistoryFate::Disinfected:
            return Disinfected;
        case ScannerHistoryFate::Ignored:
            return Ignored;
        case ScannerHistoryFate::Restored:
            return Restored;
        case ScannerHistoryFate::NotJudged:
            return NotJudged;
    }
    // A fate without a case above is reported as Failed, so that it reads as a threat still there
    // and not as one dealt with.
    return Failed;
}

std::wstring ScanOutcome::NotJudgedReason(const ScannerHistoryInfectedObject& object) {
    // The service names the reason in the record's fourth text; a report written before it kept the reason has
    // the engine's verdict alone.
    static const std::pair<const wchar_t*, const char*> reasons[] = {
        {L"TooLarge", "too large to scan fully"},
        {L"TooDeep", "too deeply nested"},
        {L"TooManyObjects", "holds too many files to scan fully"},
        {L"TooLong", "took too long to scan fully"},
        {L"Unreadable", "could not be read"},
        {L"PasswordProtected", "could not be read: protected by a password"},
        {L"EngineFailed", "the scan engine failed: the file was not judged"}};
    for (const auto& [name, words] : reasons)
        if (object.ExtraText == name) return Presenter::Translate(words);
    // Reached when the text is empty or names no reason in the table. The status then decides:
    // PasswordProtected still gets the password wording, and anything else the general one.
    if (object.ObjectStatus == ObjectStatus::PasswordProtected)
        return Presenter::Translate("could not be read: protected by a password");
    return Presenter::Translate("not scanned in full");
}

// Gives an empty text for a not-judged object, for a record without a reason and for a reason the
// table does not hold; StatusWords then shows the status alone.
std::wstring ScanOutcome::ActionFailedWords(const ScannerHistoryInfectedObject& object) {
    static const std::pair<const wchar_t*, const char*> reasons[] = {
        {L"NotPermitted", "You may not remove this file: ask an administrator"},
        {L"Gone", "The file is no longer there"},
        {L"Changed", "The file changed since the scan and holds no threat now: it was kept"},
        {L"NotOpened", "The file could not be opened: it is no longer the file the scan found"},
        {L"EngineFailed", "The engine could not carry out the action: scan the file again"},
        {L"QuarantineFull",
         "Your quarantine holds the most this computer lets one user keep: delete quarantined files you no longer "
         "need, or choose Delete"},
        {L"DataDiskFull", "The service's data disk is full: ask an administrator to make room"},
        {L"UsersQuarantineFull",
         "The quarantine holds the most this computer lets its users keep together: ask an administrator to make "
         "room, or choose Delete"}};
    // "EngineFailed" is a reason in both tables. Without this test a file the engine never judged
    // would be described as one whose action could not be carried out.
    if (IsNotJudged(object)) return std::wstring();
    // The engine detects what it cannot repair: a Disinfect it could not carry out leaves the threat to another action.
    if (object.ExtraText == L"EngineFailed" && object.ScanAction == ScanAction::Disinfect)
        return StillThereWords(object);
    // "EngineFailed" gets this far only for actions other than Disinfect, where advising another
    // scan makes sense.
    for (const auto& [name, words] : reasons)
        if (object.ExtraText == name) return Presenter::Translate(words);
    return std::wstring();
}

// Chooses by the action alone and checks neither status nor reason, so the caller must already
// know that the threat is still there.
std::wstring ScanOutcome::StillThereWords(const ScannerHistoryInfectedObject& object) {
    return Presenter::Translate(object.ScanAction == ScanAction::Disinfect
                                    ? "The engine could not disinfect this file: choose Quarantine or Delete"
                                    : "The action did not remove the threat: it is still there");
}

std::wstring ScanOutcome::KindWords(const ScannerHistoryInfectedObject& object) {
    if (object.ObjectStatus == ObjectStatus::Suspicious) return Presenter::Translate("Suspicious");
    return CorvaneAntiMalwareEngine::ThreatType::ToString(object.ThreatType);
}

std::wstring ScanOutcome::StatusWords(const ScannerHistoryInfectedObject& object) {
    // Has to come before the switch: ScanFailed and PasswordProtected are also the statuses of
    // objects without a verdict, and ScanFailed would otherwise read as "Action failed". A
    // ScanFailed record with an action and "Gone" gets past this and reads "Action failed: The
    // file is no longer there".
    if (IsNotJudged(object)) return Presenter::Translate("Not judged");
    switch (object.ObjectStatus) {
        case ObjectStatus::ScanFailed: {
            const std::wstring why = ActionFailedWords(object);
            return Presenter::Translate("Action failed") + (why.empty() ? std::wstring() : L": " + why);
        }
        case ObjectStatus::Clean:
            return Presenter::Translate("No longer infected");
        case ObjectStatus::Disinfected:
            return Presenter::Translate("Disinfected");
        case ObjectStatus::Infected:
        case ObjectStatus::Suspicious: {
            // A threat a clean left, with why its action did not work where the record says.
            const std::wstring why = ActionFailedWords(object);
            // An Infected record with Disinfect and "EngineFailed" reads "Infected: The engine
            // could not disinfect this file: choose Quarantine or Delete"; without a reason it is
            // just "Infected".
            return Presenter::Translate(object.ObjectStatus == ObjectStatus::Infected ? "Infected" : "Suspicious") +
                   (why.empty() ? std::wstring() : L": " + why);
        }
        case ObjectStatus::Deleted:
            return Presenter::Translate("Deleted");
        case ObjectStatus::Moved:
            return Presenter::Translate(IsRestored(object) ? "Restored from the quarantine" : "Quarantined");
        case ObjectStatus::Hidden:
            return Presenter::Translate("Hidden");
        case ObjectStatus::UpdateFailed:
            return Presenter::Translate("Action failed");
        case ObjectStatus::DeletedReboot:
            return Presenter::Translate("Deleted at the next restart");
        // Seen here only with an action other than None; with None the object has already been
        // worded as "Not judged".
        case ObjectStatus::PasswordProtected:
            return Presenter::Translate("Could not be read");
        case ObjectStatus::MovedReboot:
            return Presenter::Translate("Quarantined at the next restart");
    }
    return Presenter::Translate("Unknown");
}

// Adds the threats the caller is shown to those it is not, fate by fate, so that Remaining() and
// the verdict cover both.
ScanOutcome::Counts ScanOutcome::Count(const CorvaneServiceKernel::ScannerHistoryReport& report) {
    const CorvaneServiceKernel::ScannerHistoryFates& shown = report.Fates;
    const CorvaneServiceKernel::ScannerHistoryFates& hidden = report.NotShownFates;
    Counts counts;
    counts.Deleted = shown.Deleted + hidden.Deleted;
    counts.Quarantined = shown.Quarantined + hidden.Quarantined;
    counts.Disinfected = shown.Disinfected + hidden.Disinfected;
    counts.Ignored = shown.Ignored + hidden.Ignored;
    counts.Restored = shown.Restored + hidden.Restored;
    // A threat no clean has acted on waits; one whose action ran and left it failed.
    counts.Waiting = shown.Waiting + hidden.Waiting;
    counts.Failed = shown.Failed + hidden.Failed;
    counts.NotReadableByCaller = report.NotReadableByCaller;
    // The report counts the files the caller could not read apart from the others not judged; here
    // they are joined, and ListedNotJudged() takes them off again.
    counts.NotJudged = report.NotJudged + report.NotReadableByCaller;
    counts.NotJudgedByEngine = report.NotJudgedByEngine;
    counts.NotShown = hidden.Total();
    // Needs NotShown and NotJudged set above. With 5 threats shown, 2 not shown, 3 objects not
    // judged and 1 file not readable, Total is 5 + 2 + 4 = 11, Threats() gives 7 and
    // ListedThreats() 5. As NotJudged is part of the sum, taking it off in Threats() cannot go
    // below zero.
    counts.Total = shown.Total() + counts.NotShown + counts.NotJudged;
    counts.End = report.End;
    counts.FilesScanned = report.FilesScanned;
    counts.ArchivesNotOpened = report.ArchivesNotOpened;
    if (report.Failed()) counts.Failure = report.Failure;
    for (const CorvaneServiceKernel::ScannerHistoryPathNotScanned& path : report.PathsNotScanned)
        if (path.Reason == L"TimeBound") counts.TimeBound = true;
    return counts;
}

std::wstring ScanOutcome::Verdict(const Counts& counts) {
    if (counts.Threats() == 0)
        return Presenter::Translate(counts.Whole() && counts.ArchivesNotOpened == 0 ? "No threats found"
                                                                                    : "No threats in what was scanned");
    const std::wstring found = Presenter::TranslatePlural("{1} threat found", "{1} threats found", counts.Threats());
    // With 3 threats, 1 of them not shown, the text is "3 threats found (1 not shown to you:
    // another user's files)". When none of the 3 is shown, the number is not repeated: "3 threats
    // found, not shown to you: another user's files".
    if (counts.NotShown == 0) return found;
    if (counts.NotShown == counts.Threats())
        return found + Presenter::Translate(", not shown to you: another user's files");
    return found + L" (" +
           Presenter::TranslatePlural("{1} not shown to you: another user's files",
                                      "{1} not shown to you: another user's files", counts.NotShown) +
           L")";
}

// The threats the caller is not shown count by what became of them, as the others do.
const wchar_t* ScanOutcome::VerdictState(const Counts& counts) {
    // The same test as in Verdict, and the two must change together: "clean" belongs with "No
    // threats found", "partial" with "No threats in what was scanned".
    if (counts.Threats() == 0) return counts.Whole() && counts.ArchivesNotOpened == 0 ? L"clean" : L"partial";
    // Ignored threats are neither waiting nor failed, so one deleted and one ignored give
    // "handled", while a single failed action gives "threats".
    return counts.Remaining() == 0 ? L"handled" : L"threats";
}

// Only the custom scan can leave archives closed: its Archives option is the one switch that does.
std::wstring ScanOutcome::ArchivesNotOpenedWords(const Counts& counts) {
    if (counts.ArchivesNotOpened == 0) return std::wstring();
    return Presenter::TranslatePlural("{1} archive was not opened: Archives is off in the scan options",
                                      "{1} archives were not opened: Archives is off in the scan options",
                                      counts.ArchivesNotOpened);
}

std::wstring ScanOutcome::EndTitle(const Counts& counts) {
    return CorvaneCommon::ScanEndWords::Title(counts.End, counts.Failure);
}

std::wstring ScanOutcome::Coverage(const Counts& counts) {
    return CorvaneCommon::ScanEndWords::Coverage(counts.End, counts.FilesScanned, counts.Failure, counts.TimeBound);
}

std::wstring ScanOutcome::NotScannedWords(const std::wstring& reason, const std::wstring& path) {
    return CorvaneCommon::ScanEndWords::NotScanned(reason, path);
}

std::vector<std::wstring> ScanOutcome::NotScannedLines(
    const std::vector<CorvaneServiceKernel::ScannerHistoryPathNotScanned>& paths) {
    std::vector<std::wstring> lines;
    // One line for each entry, in the report's order. The path is put through
    // ScanTexts::ShownPath, as in the custom scan's table, so it looks the same in both places.
    for (const CorvaneServiceKernel::ScannerHistoryPathNotScanned& path : paths)
        lines.push_back(CorvaneCommon::ScanEndWords::NotScannedLine(path, ScanTexts::ShownPath(path.Path)));
    return lines;
}

std::wstring ScanOutcome::JoinLines(const std::vector<std::wstring>& lines) {
    std::wstring text;
    // The break goes in front of a line, and only once there is text, so the result neither starts
    // nor ends with an added one: "a" and "b" give "a\nb", and an empty list gives an empty text.
    for (const std::wstring& line : lines) text += (text.empty() ? L"" : L"\n") + line;
    return text;
}

}  // namespace View

namespace Presenter {

// A const at namespace scope is private to its source file by default; the extern declaration in
// the header is what makes this one visible to others.
const wchar_t* const RestoredNote = L"Restored";

std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> LoadReportPage(std::uint64_t report,
                                                                               std::uint32_t fates,
                                                                               std::uint64_t offset,
                                                                               std::uint64_t limit) {
    std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> objects;
    const auto client = CorvaneCommon::ScannerHistoryServer::Instance()->Client();
    // The caller gets the same empty list here as for a page without rows, so emptiness alone does
    // not tell it that the connection is missing.
    if (!client) return objects;
    while (objects.size() < limit) {
        const std::size_t before = objects.size();
        // Relies on the call adding to the end of objects. With offset 100 and limit 50, a first
        // reply of 20 rows makes the next request start at 120 and ask for 30. The loop's
        // condition keeps limit - before above zero, and a limit of 0 sends no request.
        client->QueryInfectedObjectsByFate(report, fates, offset + before, limit - before, objects);
        // The list ends where the service's does (objects deleted meanwhile, or no more of those fates).
        if (objects.size() == before) break;
    }
    // Holds the promise of at most limit rows even if a reply brings more than was asked for.
    if (objects.size() > limit) objects.resize(limit);
    return objects;
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
