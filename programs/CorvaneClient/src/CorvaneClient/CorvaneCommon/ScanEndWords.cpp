/*
 * Puts into translated sentences how a scan ended, what it left out and who started it. Title and
 * Coverage both choose their words from the end number and the failure text, so they must rank the
 * cases alike for a page to agree with itself. NotScannedLine words the lines that stand for many
 * files itself and passes the others to NotScanned. Nothing is kept between calls, but folder or
 * file, account names and the program's own user are looked up on the machine at the time of the
 * call.
 */
#include "CorvaneClient/CorvaneCommon/ScanEndWords.h"

#include "CorvaneClient/CorvaneCommon/Translation.h"
#include "CorvaneServiceKernel/ScannerHistoryReport.h"
#include "StringHelper/StringHelper.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace CorvaneCommon {

namespace {

// A sentence of its own starts with a capital letter, whatever the words it was made of began with.
std::wstring Sentence(std::wstring text) {
    // Only a to z are raised; a translation that starts with any other character stays as it is.
    if (!text.empty() && text[0] >= L'a' && text[0] <= L'z') text[0] = static_cast<wchar_t>(text[0] - L'a' + L'A');
    return text;
}

}  // namespace

std::wstring ScanEndWords::Title(std::int32_t end, const std::wstring& failure) {
    // A failure text counts only with EndedEarly: a stopped scan that also carries one is still
    // titled as stopped.
    if (end == CorvaneServiceKernel::ScannerHistoryReport::EndedEarly && !failure.empty())
        return Translate("Scan failed");
    switch (end) {
        case CorvaneServiceKernel::ScannerHistoryReport::Whole:
            return std::wstring();
        case CorvaneServiceKernel::ScannerHistoryReport::Stopped:
            return Translate("Scan stopped");
        case CorvaneServiceKernel::ScannerHistoryReport::GaveWay:
            return Translate("Scan stopped for another scan");
        // EndedEarly without a failure text comes here, and so does any number not named above.
        default:
            return Translate("Scan ended early");
    }
}

std::wstring ScanEndWords::Coverage(std::int32_t end, std::uint64_t filesScanned, const std::wstring& failure,
                                    bool timeBound) {
    if (end == CorvaneServiceKernel::ScannerHistoryReport::Whole) return std::wstring();
    const std::wstring files = TranslatePlural("{1} file was scanned", "{1} files were scanned", filesScanned);
    // Left without a capital because most endings put it after a colon: "12 files were scanned;
    // the rest was not scanned."
    const std::wstring rest = files + L"; " + Translate("the rest was not scanned.");
    const bool early = end == CorvaneServiceKernel::ScannerHistoryReport::EndedEarly;
    // Failure ends in a full stop, so the count starts a new sentence here and needs its capital
    // where a translation begins with a word. This return also puts a known failure before the
    // time bound.
    if (early && !failure.empty()) return Failure(failure) + L" " + Sentence(rest);
    // The time bound is asked about only after the two stopped kinds, so a quick scan that the
    // user stopped is told as stopped even with timeBound set.
    const char* const how =
        end == CorvaneServiceKernel::ScannerHistoryReport::Stopped ? "The scan was stopped before its end:"
        : end == CorvaneServiceKernel::ScannerHistoryReport::GaveWay
            ? "The scan was stopped before its end to let an administrator's or the scheduled scan run:"
        : timeBound ? "The quick scan reached its time bound and ended there:"
                    : "The scan could not go on and ended early:";
    return Translate(how) + L" " + rest;
}

std::wstring ScanEndWords::Failure(const std::wstring& failure) {
    // Trailing full stops and spaces go before one stop is added: "disk full. " gives "The scan
    // failed: disk full."
    std::wstring why = failure;
    while (!why.empty() && (why.back() == L'.' || why.back() == L' ')) why.pop_back();
    return Translate("The scan failed:") + L" " + why + L".";
}

std::wstring ScanEndWords::NotScanned(const std::wstring& reason, const std::wstring& path) {
    // Looked at now, as this user: only a folder holds anything to speak of.
    struct stat status {};
    // stat follows links, so a link to a folder is worded as a folder. When stat fails, the words
    // for a file are used.
    const bool folder = ::stat(StringHelper::ToNarrow(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    if (reason == L"Excluded")
        return Translate(folder ? "excluded from scanning: nothing in it was scanned"
                                : "excluded from scanning: it was not scanned");
    if (reason == L"Missing") return Translate("not there: nothing was scanned");
    if (reason == L"NotReadable")
        return Translate(folder ? "you may not read it: nothing in it was scanned"
                                : "you may not read it: it was not scanned");
    if (reason == L"NotAFile") return Translate("no file or folder (a pipe, socket or device): it was not opened");
    // A reason name not known here still gives a plain sentence.
    return Translate("not scanned");
}

namespace {

// A user's account name where this machine knows it.
std::optional<std::wstring> AccountName(uid_t uid) {
    // getpwuid may reuse its record at the next lookup, so the name is copied out at once.
    const struct passwd* account = ::getpwuid(uid);
    if (!account || !account->pw_name) return std::nullopt;
    return StringHelper::ToWide(account->pw_name);
}

// The user a line of files past the bound names, by the account's name where this machine knows it.
std::wstring UserWords(const std::wstring& id) {
    const std::string narrow = StringHelper::ToNarrow(id);
    char* end = nullptr;
    const unsigned long uid = narrow.empty() ? 0 : std::strtoul(narrow.c_str(), &end, 10);
    // The id counts as a number only if strtoul read it to its end: "12x" stops at the x and is
    // returned unchanged. The empty test must come first, as end is still null then.
    if (narrow.empty() || *end != '\0') return id;
    const std::optional<std::wstring> name = AccountName(static_cast<uid_t>(uid));
    // 65534 reads "nobody (uid 65534)" where the account is known, else "uid 65534".
    if (!name) return L"uid " + id;
    return *name + L" (uid " + id + L")";
}

}  // namespace

std::wstring ScanEndWords::NotScannedLine(const CorvaneServiceKernel::ScannerHistoryPathNotScanned& line,
                                          const std::wstring& shownPath) {
    // In this kind of line Path carries a user's id instead of a path.
    if (line.Reason == L"PastTheBound")
        return TranslatePlural(
            "{1} file of the programs and start-up entries of user {2} was not scanned: past what a "
            "scan takes of one user",
            "{1} files of the programs and start-up entries of user {2} were not scanned: past "
            "what a scan takes of one user",
            line.Count, UserWords(line.Path));
    if (line.Reason == L"TimeBound")
        return TranslatePlural("{1} file was not scanned: the quick scan reached its time bound",
                               "{1} files were not scanned: the quick scan reached its time bound", line.Count);
    if (line.Reason == L"NotListed")
        return TranslatePlural("{1} more file was not scanned in full: not listed",
                               "{1} more files were not scanned in full: not listed", line.Count);
    if (line.Reason == L"NotAnswered")
        return TranslatePlural("{1} running program did not answer in time: its files were not scanned",
                               "{1} running programs did not answer in time: their files were not scanned", line.Count);
    if (line.Reason == L"HistoryFull")
        return TranslatePlural(
            "The scan ended early: your scan history holds all it keeps for you, and {1} more threat found was not "
            "recorded. Clean the threats your earlier scans found, or delete their reports, and scan again",
            "The scan ended early: your scan history holds all it keeps for you, and {1} more threats found were not "
            "recorded. Clean the threats your earlier scans found, or delete their reports, and scan again",
            line.Count);
    // NotScanned gets the line's real path, since it looks at the disk; shownPath is only for
    // display.
    return shownPath + L": " + NotScanned(line.Reason, line.Path);
}

std::wstring ScanEndWords::StartedBy(std::uint32_t startedBy, bool clean) {
    using CorvaneServiceKernel::ScannerHistoryReport;
    // The two special starter values are sorted out before the cast below, which would otherwise
    // look them up as accounts.
    if (startedBy == ScannerHistoryReport::ServiceStarter || startedBy == ScannerHistoryReport::UnknownStarter ||
        startedBy == static_cast<std::uint32_t>(::getuid()))
        return std::wstring();
    const std::wstring who = AccountName(static_cast<uid_t>(startedBy)).value_or(L"uid " + std::to_wstring(startedBy));
    return (clean ? Translate("This clean was started by another user:")
                  : Translate("This scan was started by another user:")) +
           L" " + who;
}

}  // namespace CorvaneCommon
