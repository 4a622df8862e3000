#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "ServiceConnection.h"
#include "Slave.h"
#include "StringHelper/StringHelper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneCommandLine::Slave {

namespace {

using CorvaneServiceKernel::IRpcScannerSignal;
using CorvaneServiceKernel::ScannerHistoryPathNotScanned;
using CorvaneServiceKernel::ScannerHistoryReport;

// How long the start waits for the service's word on the paths it leaves out: its progress reports come twice a
// second from the run's first moment on.
constexpr std::chrono::seconds ServiceWordWait{5};
// How often a console waiting for its scan's end asks whether the service still runs it.
constexpr std::chrono::seconds EndCheck{2};

// Whether the run whose end the service announced (`reportId`) is the one this program started, with its report: the
// service announces every run's end to every program, and while this program's run waits parked for its turn other
// users' runs hold the scanner and end. This user's newest report, however it ended, that is a custom scan a user
// asked for is this program's run's: another user's run is never this user's newest report, and the service's own
// (the scheduler's) are automatic.
bool OwnRun(std::uint64_t reportId, ScannerHistoryReport& report) {
    if (reportId == 0) return false;
    try {
        const RCF::RcfInitDeinit framework;
        CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcScannerHistory> history(
            RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<CorvaneServiceKernel::IRpcScannerHistory>()),
            std::string());
        std::uint64_t last = 0;
        if (!history.LastReportId(last) || last != reportId) return false;
        history.QueryReport(reportId, report);
        return report.Id == reportId && report.ScanType == CorvaneCommon::ScanType::Custom &&
               report.ScanMode == CorvaneCommon::ScanMode::Manual;
    } catch (const RCF::Exception&) {
        return false;
    }
}

// The service's word on the custom scan this program started: the paths it leaves out, with why (the history's
// reason names), as its progress reports carry them from the first on, or the report of a run that ended before
// this program heard one; then how the run ended. Heard on a callback connection of the scanner interface made for
// the start alone.
class ServiceWord {
  public:
    // How the run this program started ended: its report as it was when the end was heard, and why for a run that
    // failed (the service's end signal's reason).
    struct RunEnd {
        ScannerHistoryReport report;
        std::optional<std::wstring> failure;
    };

    ServiceWord() : server_(RCF::Win32NamedPipeEndpoint()) {
        servant_.on<IRpcScannerSignal::Method::ScanProgressChanged>(
            [this](const CorvaneServiceKernel::ScannerProgress& progress) {
                if (progress.ScanType == CorvaneCommon::ScanType::Custom) Hear(progress.PathsNotScanned);
            });
        const auto ended = [this](std::uint64_t reportId) { Ended(reportId, std::nullopt); };
        servant_.on<IRpcScannerSignal::Method::ScanDone>(ended);
        servant_.on<IRpcScannerSignal::Method::ScanStopped>(ended);
        servant_.on<IRpcScannerSignal::Method::ScanFailed>(
            [this](std::uint64_t reportId, const std::wstring& reason) { Ended(reportId, reason); });
        server_.bind<IRpcScannerSignal>(servant_);
        server_.start();
    }
    ~ServiceWord() { server_.stop(); }

    // Turns this stub's connection into the callback connection, as every program that hears the service does;
    // false when the service did not take it (the start then goes on without the service's word).
    bool Attach(CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcScanner>& scanner) {
        try {
            const std::uint32_t processId = static_cast<std::uint32_t>(::getpid());
            const std::wstring path = StringHelper::ToWide(ProcessHelper::Process::ExecutablePath().string());
            scanner.Identify(processId, path);
            RCF::createCallbackConnection(scanner, server_);
            // The connection above is the service's now; the next call opens a fresh one, which this names.
            scanner.Identify(processId, path);
            return true;
        } catch (const RCF::Exception& failure) {
            CORVANE_LOG_FUNCTION(L"CorvaneCommandLine", "CorvaneCommandLine::Slave::Scan", Logger::LevelWarning,
                                 L"No callback connection: " << StringHelper::ToWide(failure.getErrorString()));
            return false;
        }
    }

    // The paths the service leaves out, once it said; nothing when it said nothing in time.
    std::optional<std::vector<ScannerHistoryPathNotScanned>> Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, ServiceWordWait, [this] { return heard_ || !ends_.empty(); });
        if (heard_) return paths_;
        lock.unlock();
        // Ended before a progress report reached this program: the report holds the same list.
        if (const std::optional<RunEnd> end = OwnEnd()) return end->report.PathsNotScanned;
        return std::nullopt;
    }

    // How the run ended, once it did; nothing when the service never said. A console that started a scan waits for
    // what became of it, for as long as the service still runs a scan (`scanning`, asked every EndCheck; other users'
    // runs may hold the scanner while this one waits its turn): a service that went away, or whose end signal never
    // came, ends the wait.
    std::optional<RunEnd> WaitForEnd(const std::function<bool()>& scanning) {
        int idle = 0;
        for (;;) {
            if (std::optional<RunEnd> end = OwnEnd()) return end;
            std::unique_lock<std::mutex> lock(mutex_);
            if (changed_.wait_for(lock, EndCheck, [this] { return ends_.size() > looked_; })) continue;
            lock.unlock();
            // One more check after the scanner is idle: its end signal may still be on its way.
            if (scanning())
                idle = 0;
            else if (++idle > 1)
                return std::nullopt;
        }
    }

  private:
    void Hear(const std::vector<ScannerHistoryPathNotScanned>& paths) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (heard_) return;
        paths_ = paths;
        heard_ = true;
        changed_.notify_all();
    }
    void Ended(std::uint64_t reportId, const std::optional<std::wstring>& failure) {
        std::lock_guard<std::mutex> lock(mutex_);
        ends_.push_back({reportId, failure});
        changed_.notify_all();
    }

    // The first end heard and not looked at yet that is this program's run's, looked at with the service.
    std::optional<RunEnd> OwnEnd() {
        for (;;) {
            std::pair<std::uint64_t, std::optional<std::wstring>> end;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (ownEnd_) return ownEnd_;
                if (looked_ == ends_.size()) return std::nullopt;
                end = ends_[looked_++];
            }
            RunEnd own;
            if (!OwnRun(end.first, own.report)) continue;
            own.failure = end.second;
            std::lock_guard<std::mutex> lock(mutex_);
            ownEnd_ = own;
            return ownEnd_;
        }
    }

    RCF::ScriptedServant<IRpcScannerSignal> servant_;
    RCF::RcfServer server_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool heard_ = false;
    std::vector<ScannerHistoryPathNotScanned> paths_;
    // Every end heard, in order (report id, and why for a run that failed), how many were looked at, and this
    // program's run's once found.
    std::vector<std::pair<std::uint64_t, std::optional<std::wstring>>> ends_;
    std::size_t looked_ = 0;
    std::optional<RunEnd> ownEnd_;
};

// Why the service leaves a path out, in the words the desktop uses.
const char* ServiceReasonWords(const std::wstring& reason) {
    if (reason == L"Excluded") return "excluded from scanning: nothing in it was scanned";
    if (reason == L"Missing") return "not there: nothing was scanned";
    if (reason == L"NotReadable") return "you may not read it: nothing in it was scanned";
    if (reason == L"NotAFile") return "no file or folder (a pipe, socket or device): it was not opened";
    return nullptr;
}

// Why this user will find nothing at the path, as this user meets it: what is told when the service said nothing.
const char* LocalReasonWords(const std::wstring& path) {
    const std::string narrow = StringHelper::ToNarrow(path);
    struct stat status {};
    if (narrow.empty() || ::lstat(narrow.c_str(), &status) != 0) {
        if (narrow.empty() || errno == ENOENT || errno == ENOTDIR) return "not there: nothing was scanned";
        if (errno == EACCES) return "you may not read it: nothing in it was scanned";
        return nullptr;
    }
    if (!S_ISLNK(status.st_mode) && ::access(narrow.c_str(), R_OK) != 0 && errno == EACCES)
        return "you may not read it: nothing in it was scanned";
    return nullptr;
}

// Each path asked for that the scan leaves out, told when the scan starts, in the order asked: the service's own
// reason where it gave one (it alone knows the exclusions), else what this user meets at the path (the service
// leaves such paths out the same way, and turns a scan of nothing else down, with why).
void TellPathsNotScanned(Console& console, const std::vector<std::wstring>& paths,
                         const std::optional<std::vector<ScannerHistoryPathNotScanned>>& serviceWord) {
    for (const std::wstring& path : paths) {
        const char* why = nullptr;
        if (serviceWord)
            for (const ScannerHistoryPathNotScanned& left : *serviceWord)
                if (left.Path == path) {
                    why = ServiceReasonWords(left.Reason);
                    break;
                }
        if (!why) why = LocalReasonWords(path);
        if (why) console.Narrow("Not scanned: ").Wide(path).Narrow(": ").Narrow(why).EndLine();
    }
}

// What a run that did not run to its end covered, in the desktop's words.
std::string Covered(std::uint64_t filesScanned) {
    return std::to_string(filesScanned) + (filesScanned == 1 ? " file was scanned" : " files were scanned") +
           "; the rest was not scanned.";
}

// How the run this program started ended, told with the desktop's words unless it ran to its end, and what that
// means for the program's exit.
Delivery TellEnd(Console& console, const ServiceWord::RunEnd& end) {
    const ScannerHistoryReport& report = end.report;
    if (end.failure || report.Failed()) {
        const std::wstring why = end.failure ? *end.failure : report.Failure;
        CORVANE_LOG_FUNCTION(L"CorvaneCommandLine", "CorvaneCommandLine::Slave::Scan", Logger::LevelError,
                             L"Scan failed: " << why);
        console.Narrow("The scan failed: ").Wide(why).EndLine();
        return Delivery::Failed;
    }
    switch (report.End) {
        case ScannerHistoryReport::Whole:
            return Delivery::Delivered;
        case ScannerHistoryReport::Stopped:
            console.Narrow("The scan was stopped before its end: ").Narrow(Covered(report.FilesScanned)).EndLine();
            return Delivery::Stopped;
        case ScannerHistoryReport::GaveWay:
            console.Narrow("The scan was stopped before its end to let an administrator's or the scheduled scan run: ")
                .Narrow(Covered(report.FilesScanned))
                .EndLine();
            return Delivery::GaveWay;
        default:
            break;
    }
    // Ended early for want of room in its user's scan history (the report's line HistoryFull), or for any other
    // reason.
    for (const ScannerHistoryPathNotScanned& line : report.PathsNotScanned)
        if (line.Reason == L"HistoryFull") {
            console.Narrow("The scan ended early: your scan history holds all it keeps for you, and ")
                .Narrow(std::to_string(line.Count))
                .Narrow(line.Count == 1 ? " more threat found was not recorded."
                                        : " more threats found were not recorded.")
                .Narrow(" Clean the threats your earlier scans found, or delete their reports, and scan again")
                .EndLine();
            return Delivery::EndedEarly;
        }
    console.Narrow("The scan could not go on and ended early: ").Narrow(Covered(report.FilesScanned)).EndLine();
    return Delivery::EndedEarly;
}

}  // namespace

Delivery Scan(Console& console, CorvaneCommon::ScanType::Enum scanType, const std::vector<std::wstring>& paths) {
    using CorvaneCommon::ScanType;
    bool refused = false;
    Delivery ended = Delivery::Delivered;
    const bool delivered = CallService<CorvaneServiceKernel::IRpcScanner>(
        console, "CorvaneCommandLine::Slave::Scan",
        [&](CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcScanner>& scanner) {
            std::optional<ServiceWord> word;
            try {
                if (scanType == ScanType::Custom) {
                    // The service keeps these three for later custom scans too; a command-line scan of files never
                    // wants the system areas.
                    scanner.ScanRegistry(ScanType::Custom, false);
                    scanner.ScanProcesses(ScanType::Custom, false);
                    scanner.ScanCookies(ScanType::Custom, false);
                    scanner.ClearScanPaths(ScanType::Custom);
                    scanner.AddScanPaths(ScanType::Custom, paths);
                    word.emplace();
                    if (!word->Attach(scanner)) word.reset();
                }
                scanner.StartScanner(scanType, static_cast<std::uint32_t>(::getpid()));
                if (scanType == ScanType::Custom) {
                    const std::optional<std::vector<ScannerHistoryPathNotScanned>> said =
                        word ? word->Wait() : std::optional<std::vector<ScannerHistoryPathNotScanned>>();
                    TellPathsNotScanned(console, paths, said);
                }
                const auto scanning = [&scanner] {
                    try {
                        const CorvaneScanner::State::Enum state = scanner.CurrentState();
                        return state == CorvaneScanner::State::Scanning || state == CorvaneScanner::State::ScanPaused;
                    } catch (const RCF::Exception&) {
                        return false;
                    }
                };
                if (word) {
                    if (const std::optional<ServiceWord::RunEnd> end = word->WaitForEnd(scanning)) {
                        ended = TellEnd(console, *end);
                    } else {
                        CORVANE_LOG_FUNCTION(L"CorvaneCommandLine", "CorvaneCommandLine::Slave::Scan",
                                             Logger::LevelWarning, L"The scan's end was not heard");
                        console.Narrow("The service did not say how the scan ended: its report is in the scan history")
                            .EndLine();
                        ended = Delivery::EndNotHeard;
                    }
                }
            } catch (const RCF::RemoteException& answer) {
                // The service was reached and said why it starts no scan (one is running, the last one's threats
                // wait to be cleaned, the scan or its list could not be stored, its scanner is not running, for
                // want of definitions say): that is no missing service, nor a build without scans.
                if (answer.getErrorId() != RCF::RcfError_UserException &&
                    answer.getErrorId() != RCF::RcfError_FeatureNotAvailable)
                    throw;
                // Taken: the scan starts by itself when its turn behind another user's comes. This program does not
                // wait for that turn, however long it is; the scan history has the run.
                if (answer.getErrorId() == RCF::RcfError_UserException &&
                    answer.getSubSystemError() == CorvaneServiceKernel::ScanWaitsItsTurnError) {
                    CORVANE_LOG_FUNCTION(L"CorvaneCommandLine", "CorvaneCommandLine::Slave::Scan", Logger::LevelInfo,
                                         L"Scan waits its turn: " << StringHelper::ToWide(answer.getErrorString()));
                    console.Narrow("The scan waits its turn: ").Narrow(answer.getErrorString()).EndLine();
                    return;
                }
                CORVANE_LOG_FUNCTION(L"CorvaneCommandLine", "CorvaneCommandLine::Slave::Scan", Logger::LevelError,
                                     L"Scan not started: " << StringHelper::ToWide(answer.getErrorString()));
                console.Narrow("The scan was not started: ").Narrow(answer.getErrorString()).EndLine();
                refused = true;
            }
        });
    if (!delivered) return Delivery::NotAvailable;
    return refused ? Delivery::Refused : ended;
}

}  // namespace CorvaneCommandLine::Slave
