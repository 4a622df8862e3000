#include "CorvaneDesktop/Scan/ScanOutcome.h"

#include "CorvaneAntiMalwareEngine/ThreatType.h"
#include "CorvaneClient/CorvaneCommon/ScanEndWords.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Scan/ScanTexts.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "StringHelper/StringHelper.h"

#include <algorithm>
#include <utility>

#include <sys/stat.h>

namespace CorvaneDesktop {
namespace View {

namespace {

using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneServiceKernel::ScannerHistoryInfectedObject;

bool IsDigit(wchar_t character) { return character >= L'0' && character <= L'9'; }

// As a file manager orders names: runs of digits by their number ("eicar-2" before "eicar-10"), the rest character
// by character; of two runs of one number, the one with fewer leading zeros first.
bool NaturalLess(const std::wstring& left, const std::wstring& right) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < left.size() && j < right.size()) {
        if (!IsDigit(left[i]) || !IsDigit(right[j])) {
            if (left[i] != right[j]) return left[i] < right[j];
            ++i;
            ++j;
            continue;
        }
        std::size_t leftEnd = i;
        std::size_t rightEnd = j;
        while (leftEnd < left.size() && IsDigit(left[leftEnd])) ++leftEnd;
        while (rightEnd < right.size() && IsDigit(right[rightEnd])) ++rightEnd;
        std::size_t leftStart = i;
        std::size_t rightStart = j;
        while (leftStart + 1 < leftEnd && left[leftStart] == L'0') ++leftStart;
        while (rightStart + 1 < rightEnd && right[rightStart] == L'0') ++rightStart;
        const std::wstring leftNumber = left.substr(leftStart, leftEnd - leftStart);
        const std::wstring rightNumber = right.substr(rightStart, rightEnd - rightStart);
        if (leftNumber.size() != rightNumber.size()) return leftNumber.size() < rightNumber.size();
        if (leftNumber != rightNumber) return leftNumber < rightNumber;
        if (leftEnd - i != rightEnd - j) return leftEnd - i < rightEnd - j;
        i = leftEnd;
        j = rightEnd;
    }
    return left.size() - i < right.size() - j;
}

}  // namespace

bool ScanOutcome::IsNotJudged(const ScannerHistoryInfectedObject& object) {
    return (object.ObjectStatus == ObjectStatus::ScanFailed ||
            object.ObjectStatus == ObjectStatus::PasswordProtected) &&
           object.ScanAction == ScanAction::None;
}

bool ScanOutcome::IsRestored(const ScannerHistoryInfectedObject& object) {
    return object.ObjectStatus == ObjectStatus::Moved && object.ExtraText == Presenter::RestoredNote;
}

bool ScanOutcome::IsActionable(const ScannerHistoryInfectedObject& object) {
    return object.ObjectStatus == ObjectStatus::Infected || object.ObjectStatus == ObjectStatus::Suspicious;
}

ScanOutcome::Kind ScanOutcome::KindOf(const ScannerHistoryInfectedObject& object) {
    if (IsNotJudged(object)) return NotJudged;
    switch (object.ObjectStatus) {
        case ObjectStatus::Deleted:
        case ObjectStatus::DeletedReboot:
            return Deleted;
        case ObjectStatus::Moved:
            return IsRestored(object) ? Ignored : Quarantined;
        case ObjectStatus::MovedReboot:
            return Quarantined;
        case ObjectStatus::Disinfected:
        case ObjectStatus::Clean:
            return Disinfected;
        case ObjectStatus::Infected:
        case ObjectStatus::Suspicious:
            return object.ScanAction == ScanAction::Skip ? Ignored : Waiting;
        default:
            // A detection the cleaner could not act on (gone, changed, unreadable) or an action that failed.
            return object.ScanAction == ScanAction::Skip ? Ignored : Failed;
    }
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
        {L"PasswordProtected", "could not be read: protected by a password"}};
    for (const auto& [name, words] : reasons)
        if (object.ExtraText == name) return Presenter::Translate(words);
    if (object.ObjectStatus == ObjectStatus::PasswordProtected)
        return Presenter::Translate("could not be read: protected by a password");
    return Presenter::Translate("not scanned in full");
}

std::wstring ScanOutcome::ActionFailedWords(const ScannerHistoryInfectedObject& object) {
    static const std::pair<const wchar_t*, const char*> reasons[] = {
        {L"NotPermitted", "You may not remove this file: ask an administrator"},
        {L"Gone", "The file is no longer there"},
        {L"Changed", "The file changed since the scan and holds no threat now: it was kept"},
        {L"NotOpened", "The file could not be opened: it is no longer the file the scan found"},
        {L"EngineFailed", "The engine could not carry out the action: scan the file again"}};
    if (IsNotJudged(object)) return std::wstring();
    // The engine detects what it cannot repair: a Disinfect it could not carry out leaves the threat to another action.
    if (object.ExtraText == L"EngineFailed" && object.ScanAction == ScanAction::Disinfect)
        return StillThereWords(object);
    for (const auto& [name, words] : reasons)
        if (object.ExtraText == name) return Presenter::Translate(words);
    return std::wstring();
}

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
        case ObjectStatus::PasswordProtected:
            return Presenter::Translate("Could not be read");
        case ObjectStatus::MovedReboot:
            return Presenter::Translate("Quarantined at the next restart");
    }
    return Presenter::Translate("Unknown");
}

ScanOutcome::Counts ScanOutcome::Count(const std::vector<ScannerHistoryInfectedObject>& objects) {
    Counts counts;
    counts.Total = objects.size();
    for (const ScannerHistoryInfectedObject& object : objects) {
        switch (KindOf(object)) {
            case Deleted:
                ++counts.Deleted;
                break;
            case Quarantined:
                ++counts.Quarantined;
                break;
            case Disinfected:
                ++counts.Disinfected;
                break;
            case Ignored:
                ++counts.Ignored;
                break;
            case Waiting:
            case Failed:
                ++counts.Failed;
                break;
            case NotJudged:
                ++counts.NotJudged;
                break;
        }
    }
    return counts;
}

ScanOutcome::Counts ScanOutcome::Count(const CorvaneServiceKernel::ScannerHistoryReport& report,
                                       const std::vector<ScannerHistoryInfectedObject>& objects) {
    Counts counts = Count(objects);
    counts.AddNotReadableByCaller(report.NotReadableByCaller);
    counts.AddNotShown(report.ThreatsNotShown);
    counts.End = report.End;
    counts.FilesScanned = report.FilesScanned;
    counts.ArchivesNotOpened = report.ArchivesNotOpened;
    return counts;
}

std::wstring ScanOutcome::Verdict(const Counts& counts) {
    if (counts.Threats() == 0)
        return Presenter::Translate(counts.Whole() && counts.ArchivesNotOpened == 0 ? "No threats found"
                                                                                    : "No threats in what was scanned");
    const std::wstring found = Presenter::TranslatePlural("{1} threat found", "{1} threats found", counts.Threats());
    if (counts.NotShown == 0) return found;
    if (counts.NotShown == counts.Threats())
        return found + Presenter::Translate(", not shown to you: another user's files");
    return found + L" (" +
           Presenter::TranslatePlural("{1} not shown to you: another user's files",
                                      "{1} not shown to you: another user's files", counts.NotShown) +
           L")";
}

// Threats the caller is not shown are never handled as far as the caller can tell.
const wchar_t* ScanOutcome::VerdictState(const Counts& counts) {
    if (counts.Threats() == 0) return counts.Whole() && counts.ArchivesNotOpened == 0 ? L"clean" : L"partial";
    return counts.Failed == 0 && counts.NotShown == 0 ? L"handled" : L"threats";
}

// Only the custom scan can leave archives closed: its Archives option is the one switch that does.
std::wstring ScanOutcome::ArchivesNotOpenedWords(const Counts& counts) {
    if (counts.ArchivesNotOpened == 0) return std::wstring();
    return Presenter::TranslatePlural("{1} archive was not opened: Archives is off in the scan options",
                                      "{1} archives were not opened: Archives is off in the scan options",
                                      counts.ArchivesNotOpened);
}

std::wstring ScanOutcome::EndTitle(const Counts& counts) { return CorvaneCommon::ScanEndWords::Title(counts.End); }

std::wstring ScanOutcome::Coverage(const Counts& counts) {
    return CorvaneCommon::ScanEndWords::Coverage(counts.End, counts.FilesScanned);
}

std::wstring ScanOutcome::NotScannedWords(const std::wstring& reason, const std::wstring& path) {
    return CorvaneCommon::ScanEndWords::NotScanned(reason, path);
}

std::vector<std::wstring> ScanOutcome::NotScannedLines(
    const std::vector<CorvaneServiceKernel::ScannerHistoryPathNotScanned>& paths) {
    std::vector<std::wstring> lines;
    for (const CorvaneServiceKernel::ScannerHistoryPathNotScanned& path : paths)
        lines.push_back(ScanTexts::ShownPath(path.Path) + L": " + NotScannedWords(path.Reason, path.Path));
    return lines;
}

std::wstring ScanOutcome::JoinLines(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += (text.empty() ? L"" : L"\n") + line;
    return text;
}

void ScanOutcome::SortByPath(std::vector<ScannerHistoryInfectedObject>& objects) {
    std::stable_sort(objects.begin(), objects.end(),
                     [](const ScannerHistoryInfectedObject& left, const ScannerHistoryInfectedObject& right) {
                         return NaturalLess(left.ObjectPath, right.ObjectPath);
                     });
}

}  // namespace View

namespace Presenter {

const wchar_t* const RestoredNote = L"Restored";

std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> LoadReportObjects(std::uint64_t report) {
    const std::uint64_t batch = 500;
    std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> objects;
    const auto client = CorvaneCommon::ScannerHistoryServer::Instance()->Client();
    if (!client) return objects;
    const std::uint64_t total = client->TotalInfectedObjectsCount(report);
    while (objects.size() < total) {
        std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject> read;
        client->QueryTotalInfectedObjects(report, objects.size(), std::min(batch, total - objects.size()), read);
        // Objects deleted meanwhile: the list ends where the service's does.
        if (read.empty()) break;
        for (CorvaneServiceKernel::ScannerHistoryInfectedObject& object : read) {
            // Nothing tells the report of a restore; a file at the path is what the quarantine gave back. A file
            // waiting for a restart to go (MovedReboot) is still there and was never restored.
            struct stat status {};
            if (object.ObjectStatus == CorvaneAntiMalwareEngine::ObjectStatus::Moved &&
                ::lstat(StringHelper::ToNarrow(object.ObjectPath).c_str(), &status) == 0)
                object.ExtraText = RestoredNote;
        }
        objects.insert(objects.end(), read.begin(), read.end());
    }
    return objects;
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
