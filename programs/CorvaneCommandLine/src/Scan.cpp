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
#include <vector>

namespace CorvaneCommandLine::Slave {

namespace {

using CorvaneServiceKernel::IRpcScannerSignal;
using CorvaneServiceKernel::ScannerHistoryPathNotScanned;

// How long the start waits for the service's word on the paths it leaves out: its progress reports come twice a
// second from the run's first moment on.
constexpr std::chrono::seconds ServiceWordWait{5};
// How often a console waiting for its scan's end asks whether the service still runs it.
constexpr std::chrono::seconds EndCheck{2};

// The service's word on the custom scan this program started: the paths it leaves out, with why (the history's
// reason names), as its progress reports carry them from the first on, or the report of a run that ended before
// this program heard one. Heard on a callback connection of the scanner interface made for the start alone.
class ServiceWord {
  public:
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
        changed_.wait_for(lock, ServiceWordWait, [this] { return heard_ || endedReport_; });
        if (heard_) return paths_;
        if (!endedReport_ || *endedReport_ == 0) return std::nullopt;
        const std::uint64_t reportId = *endedReport_;
        lock.unlock();
        // Ended before a progress report reached this program: the report holds the same list.
        try {
            const RCF::RcfInitDeinit framework;
            CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcScannerHistory> history(
                RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<CorvaneServiceKernel::IRpcScannerHistory>()),
                std::string());
            CorvaneServiceKernel::ScannerHistoryReport report;
            history.QueryReport(reportId, report);
            if (report.Id == reportId) return report.PathsNotScanned;
        } catch (const RCF::Exception&) {
        }
        return std::nullopt;
    }

    // Why the run failed, once it ended; nothing for a run that ran to its end or was stopped. A console that
    // started a scan waits for what became of it, for as long as the service still runs a scan (`scanning`, asked
    // every EndCheck): a service that went away, or whose end signal never came, ends the wait.
    std::optional<std::wstring> WaitForEnd(const std::function<bool()>& scanning) {
        std::unique_lock<std::mutex> lock(mutex_);
        int idle = 0;
        while (!changed_.wait_for(lock, EndCheck, [this] { return endedReport_.has_value(); })) {
            lock.unlock();
            const bool busy = scanning();
            lock.lock();
            // One more check after the scanner is idle: its end signal may still be on its way.
            if (!busy && ++idle > 1) break;
        }
        return failure_;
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
        if (!endedReport_) {
            endedReport_ = reportId;
            failure_ = failure;
        }
        changed_.notify_all();
    }

    RCF::ScriptedServant<IRpcScannerSignal> servant_;
    RCF::RcfServer server_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool heard_ = false;
    std::vector<ScannerHistoryPathNotScanned> paths_;
    std::optional<std::uint64_t> endedReport_;
    std::optional<std::wstring> failure_;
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

// A run that ended before this program stopped waiting for the service's word, for want of room in its user's scan
// history: told with the desktop's words, after the paths it left out.
void TellEndedEarly(Console& console, const std::optional<std::vector<ScannerHistoryPathNotScanned>>& serviceWord) {
    if (!serviceWord) return;
    for (const ScannerHistoryPathNotScanned& line : *serviceWord)
        if (line.Reason == L"HistoryFull")
            console.Narrow("The scan ended early: your scan history holds all it keeps for you, and ")
                .Narrow(std::to_string(line.Count))
                .Narrow(line.Count == 1 ? " more threat found was not recorded."
                                        : " more threats found were not recorded.")
                .Narrow(" Clean the threats your earlier scans found, or delete their reports, and scan again")
                .EndLine();
}

}  // namespace

Delivery Scan(Console& console, CorvaneCommon::ScanType::Enum scanType, const std::vector<std::wstring>& paths) {
    using CorvaneCommon::ScanType;
    bool refused = false;
    bool failed = false;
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
                    TellEndedEarly(console, said);
                }
                const auto scanning = [&scanner] {
                    try {
                        const CorvaneScanner::State::Enum state = scanner.CurrentState();
                        return state == CorvaneScanner::State::Scanning || state == CorvaneScanner::State::ScanPaused;
                    } catch (const RCF::Exception&) {
                        return false;
                    }
                };
                if (word)
                    if (const std::optional<std::wstring> failure = word->WaitForEnd(scanning)) {
                        CORVANE_LOG_FUNCTION(L"CorvaneCommandLine", "CorvaneCommandLine::Slave::Scan",
                                             Logger::LevelError, L"Scan failed: " << *failure);
                        console.Narrow("The scan failed: ").Wide(*failure).EndLine();
                        failed = true;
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
    return refused ? Delivery::Refused : failed ? Delivery::Failed : Delivery::Delivered;
}

}  // namespace CorvaneCommandLine::Slave
