// The scanner's remote object: one method per remote method of the scanner's interface, each a few lines over the
// scanner module, with the signal relays and the checks of who owns a run. It stays whole because it is one
// interface's server side: splitting it by method would put one interface's rules in several places.

#include "Rpc/RpcScanner.h"

#include "CorvaneCommon/DefinitionsLocationType.h"
#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "CorvaneScanner/ICleaner.h"
#include "CorvaneScanner/IProgress.h"
#include "CorvaneScanner/IScanner.h"
#include "CorvaneScannerHistory/IDirector.h"
#include "CorvaneScannerHistory/IReport.h"
#include "CorvaneScannerHistory/IReports.h"
#include "Logger/Log.h"
#include "Modules.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "RCF/Exception.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/CallerView.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"
#include "Rpc/RpcScannerHistory.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/regex.hpp>

#include <algorithm>
#include <exception>
#include <fstream>
#include <limits>
#include <map>
#include <utility>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcScannerImplData>;

namespace {

// The rest of the first line that holds "Version: ", or empty text when the file cannot be read or holds none.
std::wstring ReadVersion(const boost::filesystem::path& updateFile) {
    static const boost::regex versionLine("Version: (.+)", boost::regex::perl);
    std::ifstream file(updateFile.string());
    while (file.good()) {
        std::string line;
        std::getline(file, line);
        // The file comes from the vendor's Windows tooling: a text-mode read there never shows the carriage
        // return of a CRLF line end, so it is no part of the version here either.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        boost::smatch match;
        if (boost::regex_search(line, match, versionLine)) return StringHelper::ToWide(match[1].str());
    }
    return std::wstring();
}

// The quick and the full scan walk their stored paths for whoever starts them, the scan scheduler included; the
// custom and context-menu sets are each user's own, set up by the user's program that starts such a scan, right
// before it does: one user's list and switches are neither read nor changed by another's programs.
bool SharedScanType(CorvaneCommon::ScanType::Enum scanType) { return RpcScanner::SharedSet(scanType); }

// The identity a run asked for by a user who is no administrator acts with (kept by the run, whatever the program
// does after asking).
CorvaneScanner::Caller RunCaller(const Detail::CallerIdentity& caller) {
    CorvaneScanner::Caller identity;
    identity.uid = caller.uid;
    identity.gid = caller.gid;
    identity.groups = caller.groups;
    return identity;
}

// The values are read one by one from the object the run keeps changing; the record is a snapshot of no single
// moment, which the programs' progress display does not need.
ScannerProgress MakeScannerProgress(const CorvaneScanner::IProgress& progress) {
    ScannerProgress record;
    record.ScanMode = progress.ScanMode();
    record.ScanType = progress.ScanType();
    record.ObjectPath = progress.ObjectPath();
    record.Elapsed = progress.Elapsed();
    record.Position = progress.Position();
    record.Estimated = progress.Estimated();
    record.FilesScanned = progress.FilesScanned();
    record.ThreatsFound = progress.ThreatsFound();
    record.ObjectsToClean = progress.ObjectsToClean();
    for (const CorvaneScannerHistory::PathNotScanned& path : progress.PathsNotScanned())
        record.PathsNotScanned.push_back(ScannerHistoryPathNotScanned{
            path.path, CorvaneScannerHistory::NotScannedReason::ToString(path.reason), path.count});
    return record;
}

// The progress a program's user is shown: the file being scanned only when that user could read it, as a scan
// of another user's folders names that user's files; and whether that user may pause, resume or stop the run of
// `owner`, by the rule the guard holds those calls to (AdministratorOr(OwnsScan), AdministratorOr(OwnsClean)).
const ScannerProgress& ProgressFor(const Detail::Viewer& viewer, std::uint32_t owner, const ScannerProgress& record,
                                   ScannerProgress& withoutPath) {
    const auto hidden = [&viewer](const ScannerHistoryPathNotScanned& path) {
        return !viewer.MaySeeNotScanned(StringHelper::ToNarrow(path.Path), path.Reason);
    };
    const bool pathSeen = record.ObjectPath.empty() || viewer.MaySeePath(StringHelper::ToNarrow(record.ObjectPath));
    const bool mayControl = viewer.MaySeeOwn(owner);
    if (pathSeen && mayControl == record.MayControl &&
        std::none_of(record.PathsNotScanned.begin(), record.PathsNotScanned.end(), hidden))
        return record;
    withoutPath = record;
    withoutPath.MayControl = mayControl;
    if (!pathSeen) withoutPath.ObjectPath.clear();
    withoutPath.PathsNotScanned.erase(
        std::remove_if(withoutPath.PathsNotScanned.begin(), withoutPath.PathsNotScanned.end(), hidden),
        withoutPath.PathsNotScanned.end());
    return withoutPath;
}

// Why a scan does not start in the state the scanner module is in.
std::string RefusedStartReason(CorvaneScanner::State::Enum state) {
    switch (state) {
        case CorvaneScanner::State::Scanning:
            return "a scan is running";
        case CorvaneScanner::State::ScanPaused:
            return "a scan is paused";
        case CorvaneScanner::State::ThreatsPending:
            return "the threats the last scan found wait to be cleaned";
        case CorvaneScanner::State::Cleaning:
            return "a clean is running";
        case CorvaneScanner::State::CleanPaused:
            return "a clean is paused";
        default:
            return "the scanner is in state " + std::to_string(static_cast<std::int32_t>(state));
    }
}

// What a user whose start waits its turn is told; the scan then starts by itself.
std::string WaitsItsTurnReason(std::int32_t before) {
    std::string reason = "another scan has the scanner: yours waits its turn and starts by itself when it comes";
    if (before > 0)
        reason += " (" + std::to_string(before) + (before == 1 ? " scan waits" : " scans wait") + " before it)";
    return reason;
}

}  // namespace

RpcScanner::RpcScanner() = default;

RpcScanner::~RpcScanner() = default;

void RpcScanner::SetModules(boost::shared_ptr<Modules> modules) {
    this->modules = std::move(modules);
    AttachSignals();
    // Worked out for each program at its send: the answer is whether the module exists at that moment.
    Emit<Signal::Method::Initialized>([this](SignalClient& client) { client.Initialized(RCF::Oneway, !!Director()); });
}

boost::intrusive_ptr<CorvaneScanner::IDirector> RpcScanner::Director() const {
    return modules ? modules->Scanner() : boost::intrusive_ptr<CorvaneScanner::IDirector>();
}

RpcScanner::Chain RpcScanner::Options(CorvaneCommon::ScanType::Enum scanType) const {
    Chain chain;
    chain.director = Director();
    if (chain.director) chain.scanner = chain.director->Scanner();
    if (chain.scanner)
        chain.options = SharedScanType(scanType) ? chain.scanner->Options(scanType)
                                                 : chain.scanner->OptionsOf(scanType, Detail::CurrentCaller().uid);
    return chain;
}

RpcScanner::Chain RpcScanner::ScanPaths(CorvaneCommon::ScanType::Enum scanType) const {
    Chain chain = Options(scanType);
    if (chain.options) chain.scanPaths = chain.options->ScanPaths();
    return chain;
}

template <class Operation>
void RpcScanner::OnScanner(Operation operation) {
    const boost::intrusive_ptr<CorvaneScanner::IDirector> director = Director();
    if (!director) return;
    if (const boost::intrusive_ptr<CorvaneScanner::IScanner> scanner = director->Scanner()) operation(*scanner);
}

boost::intrusive_ptr<CorvaneScanner::IScanner> RpcScanner::RunningScanner() const {
    return Detail::Required(Detail::Required(Director(), "the scanner")->Scanner(), "the scanner");
}

boost::intrusive_ptr<CorvaneScanner::ICleaner> RpcScanner::RunningCleaner() const {
    return Detail::Required(Detail::Required(Director(), "the scanner")->Cleaner(), "the scanner");
}

template <class Operation>
void RpcScanner::OnCleaner(Operation operation) {
    const boost::intrusive_ptr<CorvaneScanner::IDirector> director = Director();
    if (!director) return;
    if (const boost::intrusive_ptr<CorvaneScanner::ICleaner> cleaner = director->Cleaner()) operation(*cleaner);
}

void RpcScanner::AttachSignals() {
    const boost::intrusive_ptr<CorvaneScanner::IDirector> director = Director();
    if (!director) return;
    std::lock_guard<std::mutex> lock(attachMutex_);

    boost::intrusive_ptr<CorvaneScanner::IScannerSignals> scannerSignals;
    if (const boost::intrusive_ptr<CorvaneScanner::IScanner> scanner = director->Scanner())
        scannerSignals = scanner->ScannerSignals();
    // A module without a signal object has no events to relay; the other object's are still relayed.
    if (scannerSignals) {
        // The shared quick and full sets are every user's, whose every program hears of their changes; a user's own
        // list and switches only that user's programs (the module's user-set events carry the user).
        const CorvaneCommon::Recipients everyone = CorvaneCommon::Recipients::Everyone();
        configurationChanged_ = scannerSignals->ConfigurationChanged(
            Detail::Relay(*this, [everyone](RpcScanner& self, CorvaneCommon::ScanType::Enum scanType) {
                self.Emit<Signal::Method::ConfigurationChanged>(
                    everyone, [scanType](SignalClient& client) { client.ConfigurationChanged(RCF::Oneway, scanType); });
            }));
        scanPathsAdded_ = scannerSignals->ScanPathsAdded(
            Detail::Relay(*this, [everyone](RpcScanner& self, CorvaneCommon::ScanType::Enum scanType,
                                            const std::vector<CorvaneScanner::ScanPath>& paths) {
                const std::vector<CorvaneScanner::ScanPath> added = paths;
                self.Emit<Signal::Method::ScanPathsAdded>(everyone, [scanType, &added](SignalClient& client) {
                    client.ScanPathsAdded(RCF::Oneway, scanType, added);
                });
            }));
        scanPathsDeleted_ = scannerSignals->ScanPathsDeleted(
            Detail::Relay(*this, [everyone](RpcScanner& self, CorvaneCommon::ScanType::Enum scanType,
                                            const std::vector<std::uint64_t>& ids) {
                const std::vector<std::uint64_t> deleted = ids;
                self.Emit<Signal::Method::ScanPathsDeleted>(everyone, [scanType, &deleted](SignalClient& client) {
                    client.ScanPathsDeleted(RCF::Oneway, scanType, deleted);
                });
            }));
        scanPathsCleared_ = scannerSignals->ScanPathsCleared(
            Detail::Relay(*this, [everyone](RpcScanner& self, CorvaneCommon::ScanType::Enum scanType) {
                self.Emit<Signal::Method::ScanPathsCleared>(
                    everyone, [scanType](SignalClient& client) { client.ScanPathsCleared(RCF::Oneway, scanType); });
            }));
        userConfigurationChanged_ = scannerSignals->UserConfigurationChanged(
            Detail::Relay(*this, [](RpcScanner& self, CorvaneCommon::ScanType::Enum scanType, std::uint32_t user) {
                self.Emit<Signal::Method::ConfigurationChanged>(
                    CorvaneCommon::Recipients::User(user),
                    [scanType](SignalClient& client) { client.ConfigurationChanged(RCF::Oneway, scanType); });
            }));
        userScanPathsAdded_ = scannerSignals->UserScanPathsAdded(
            Detail::Relay(*this, [](RpcScanner& self, CorvaneCommon::ScanType::Enum scanType, std::uint32_t user,
                                    const std::vector<CorvaneScanner::ScanPath>& paths) {
                const std::vector<CorvaneScanner::ScanPath> added = paths;
                self.Emit<Signal::Method::ScanPathsAdded>(
                    CorvaneCommon::Recipients::User(user),
                    [scanType, &added](SignalClient& client) { client.ScanPathsAdded(RCF::Oneway, scanType, added); });
            }));
        userScanPathsDeleted_ = scannerSignals->UserScanPathsDeleted(
            Detail::Relay(*this, [](RpcScanner& self, CorvaneCommon::ScanType::Enum scanType, std::uint32_t user,
                                    const std::vector<std::uint64_t>& ids) {
                const std::vector<std::uint64_t> deleted = ids;
                self.Emit<Signal::Method::ScanPathsDeleted>(CorvaneCommon::Recipients::User(user),
                                                            [scanType, &deleted](SignalClient& client) {
                                                                client.ScanPathsDeleted(RCF::Oneway, scanType, deleted);
                                                            });
            }));
        userScanPathsCleared_ = scannerSignals->UserScanPathsCleared(
            Detail::Relay(*this, [](RpcScanner& self, CorvaneCommon::ScanType::Enum scanType, std::uint32_t user) {
                self.Emit<Signal::Method::ScanPathsCleared>(
                    CorvaneCommon::Recipients::User(user),
                    [scanType](SignalClient& client) { client.ScanPathsCleared(RCF::Oneway, scanType); });
            }));
        scannerBusy_ = scannerSignals->ScannerBusy(Detail::Relay(*this, [](RpcScanner& self) {
            self.Emit<Signal::Method::ScannerBusy>([](SignalClient& client) { client.ScannerBusy(RCF::Oneway); });
        }));
        scanStarted_ = scannerSignals->ScanStarted(Detail::Relay(
            *this,
            [](RpcScanner& self, CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType) {
                self.Emit<Signal::Method::ScanStarted>([scanMode, scanType](SignalClient& client) {
                    client.ScanStarted(RCF::Oneway, scanMode, scanType);
                });
            }));
        scanProgressChanged_ = scannerSignals->ScanProgressChanged(
            Detail::Relay(*this, [](RpcScanner& self, const boost::intrusive_ptr<CorvaneScanner::IProgress>& progress) {
                if (!progress) return;
                ScannerProgress record = MakeScannerProgress(*progress);
                std::uint32_t owner = CorvaneScanner::ServiceOwner;
                self.OnScanner([&owner](CorvaneScanner::IScanner& scanner) { owner = scanner.Owner(); });
                record.StartedBy = owner;
                self.EmitFor<Signal::Method::ScanProgressChanged>(
                    [&record, owner](const Detail::Viewer& viewer, SignalClient& client) {
                        ScannerProgress shown;
                        client.ScanProgressChanged(RCF::Oneway, ProgressFor(viewer, owner, record, shown));
                    });
            }));
        scanPaused_ = scannerSignals->ScanPaused(Detail::Relay(*this, [](RpcScanner& self) {
            self.Emit<Signal::Method::ScanPaused>([](SignalClient& client) { client.ScanPaused(RCF::Oneway); });
        }));
        scanResumed_ = scannerSignals->ScanResumed(Detail::Relay(*this, [](RpcScanner& self) {
            self.Emit<Signal::Method::ScanResumed>([](SignalClient& client) { client.ScanResumed(RCF::Oneway); });
        }));
        scanStopped_ = scannerSignals->ScanStopped(Detail::Relay(*this, [](RpcScanner& self, std::uint64_t reportId) {
            self.Emit<Signal::Method::ScanStopped>(
                [reportId](SignalClient& client) { client.ScanStopped(RCF::Oneway, reportId); });
        }));
        scanDone_ = scannerSignals->ScanDone(Detail::Relay(*this, [](RpcScanner& self, std::uint64_t reportId) {
            self.Emit<Signal::Method::ScanDone>(
                [reportId](SignalClient& client) { client.ScanDone(RCF::Oneway, reportId); });
        }));
        // The report id and why the run could not go on: a program that shows the run tells it. The reason is the
        // run's: where the scanner's error speaks for itself it may name a file of the run's owner, so only that
        // user's programs and administrators' read it; every other program hears that the scan failed. The module
        // raises the end before the next run can start, so Owner is still this run's. Programs that declare the
        // callback without them read none.
        scanFailed_ = scannerSignals->ScanFailed(
            Detail::Relay(*this, [](RpcScanner& self, std::uint64_t reportId, const std::wstring& reason) {
                std::uint32_t owner = CorvaneScanner::ServiceOwner;
                self.OnScanner([&owner](CorvaneScanner::IScanner& scanner) { owner = scanner.Owner(); });
                self.EmitFor<Signal::Method::ScanFailed>([&](const Detail::Viewer& viewer, SignalClient& client) {
                    client.ScanFailed(RCF::Oneway, reportId, viewer.FailureOfRun(owner, reason));
                });
            }));
        scanReseted_ = scannerSignals->ScanReseted(Detail::Relay(*this, [](RpcScanner& self) {
            self.Emit<Signal::Method::ScanReseted>([](SignalClient& client) { client.ScanReseted(RCF::Oneway); });
        }));
        threatDetected_ = scannerSignals->ThreatDetected(Detail::Relay(*this, [](RpcScanner& self) {
            self.Emit<Signal::Method::ThreatDetected>([](SignalClient& client) { client.ThreatDetected(RCF::Oneway); });
        }));
    }
    scannerSignals.reset();

    boost::intrusive_ptr<CorvaneScanner::ICleanerSignals> cleanerSignals;
    if (const boost::intrusive_ptr<CorvaneScanner::ICleaner> cleaner = director->Cleaner())
        cleanerSignals = cleaner->CleanerSignals();
    if (cleanerSignals) {
        cleanStarted_ = cleanerSignals->CleanStarted(Detail::Relay(*this, [](RpcScanner& self) {
            self.Emit<Signal::Method::CleanStarted>([](SignalClient& client) { client.CleanStarted(RCF::Oneway); });
        }));
        cleanProgressChanged_ = cleanerSignals->CleanProgressChanged(
            Detail::Relay(*this, [](RpcScanner& self, const boost::intrusive_ptr<CorvaneScanner::IProgress>& progress) {
                if (!progress) return;
                ScannerProgress record = MakeScannerProgress(*progress);
                std::uint32_t owner = CorvaneScanner::ServiceOwner;
                self.OnCleaner([&owner](CorvaneScanner::ICleaner& cleaner) { owner = cleaner.Owner(); });
                record.StartedBy = owner;
                self.EmitFor<Signal::Method::CleanProgressChanged>(
                    [&record, owner](const Detail::Viewer& viewer, SignalClient& client) {
                        ScannerProgress shown;
                        client.CleanProgressChanged(RCF::Oneway, ProgressFor(viewer, owner, record, shown));
                    });
            }));
        cleanPaused_ = cleanerSignals->CleanPaused(Detail::Relay(*this, [](RpcScanner& self) {
            self.Emit<Signal::Method::CleanPaused>([](SignalClient& client) { client.CleanPaused(RCF::Oneway); });
        }));
        cleanResumed_ = cleanerSignals->CleanResumed(Detail::Relay(*this, [](RpcScanner& self) {
            self.Emit<Signal::Method::CleanResumed>([](SignalClient& client) { client.CleanResumed(RCF::Oneway); });
        }));
        cleanStopped_ = cleanerSignals->CleanStopped(Detail::Relay(*this, [](RpcScanner& self, std::uint64_t reportId) {
            self.Emit<Signal::Method::CleanStopped>(
                [reportId](SignalClient& client) { client.CleanStopped(RCF::Oneway, reportId); });
        }));
        cleanDone_ = cleanerSignals->CleanDone(Detail::Relay(*this, [](RpcScanner& self, std::uint64_t reportId) {
            self.Emit<Signal::Method::CleanDone>(
                [reportId](SignalClient& client) { client.CleanDone(RCF::Oneway, reportId); });
        }));
        cleanFailed_ = cleanerSignals->CleanFailed(Detail::Relay(*this, [](RpcScanner& self) {
            self.Emit<Signal::Method::CleanFailed>([](SignalClient& client) { client.CleanFailed(RCF::Oneway); });
        }));
        // The question is for the user who started the clean, whose answer the next start of theirs hands over.
        emailCleanConfirmation_ =
            cleanerSignals->EmailCleanConfirmation(Detail::Relay(*this, [](RpcScanner& self, std::uint32_t owner) {
                self.Emit<Signal::Method::EmailCleanConfirmation>(
                    CorvaneCommon::Recipients::User(owner),
                    [](SignalClient& client) { client.EmailCleanConfirmation(RCF::Oneway); });
            }));
    }
}

bool RpcScanner::Initialized() { return !!Director(); }

void RpcScanner::DatabaseInfo(std::uint32_t& number, std::wstring& releaseTime) {
    if (const boost::intrusive_ptr<CorvaneScanner::IDirector> director = Director())
        director->DatabaseInfo(number, releaseTime);
}

std::uint64_t RpcScanner::ScanPathsCount(CorvaneCommon::ScanType::Enum scanType) {
    const Chain chain = ScanPaths(scanType);
    return chain.scanPaths ? chain.scanPaths->Count() : 0;
}

void RpcScanner::QueryScanPaths(CorvaneCommon::ScanType::Enum scanType, std::uint64_t offset, std::uint64_t limit,
                                std::vector<CorvaneScanner::ScanPath>& paths) {
    const Chain chain = ScanPaths(scanType);
    if (chain.scanPaths) chain.scanPaths->Query(offset, limit, paths);
}

void RpcScanner::AddScanPaths(CorvaneCommon::ScanType::Enum scanType, const std::vector<std::wstring>& paths) {
    Detail::Required(ScanPaths(scanType).scanPaths, "the scanner")->Add(paths);
}

Detail::QuotaUse RpcScanner::OwnScanPaths(const Detail::CallerIdentity&, CorvaneCommon::ScanType::Enum scanType,
                                          const std::vector<std::wstring>& paths) const {
    Detail::QuotaUse use;
    use.addedCount = paths.size();
    for (const std::wstring& path : paths) use.addedBytes += MethodRules::WireBytes(path);
    // The list the call would add to: the caller's own for its sets, the machine's for the shared ones.
    const Chain chain = ScanPaths(scanType);
    if (!chain.scanPaths) return use;
    std::vector<CorvaneScanner::ScanPath> held;
    chain.scanPaths->Query(0, std::numeric_limits<std::uint64_t>::max(), held);
    use.heldCount = held.size();
    for (const CorvaneScanner::ScanPath& path : held) use.heldBytes += MethodRules::WireBytes(path.Path);
    // The users' own lists together keep their total; the machine's lists are an administrator's.
    if (!SharedScanType(scanType) && chain.scanner) use.usersBytes = chain.scanner->UsersScanPathBytes(scanType);
    return use;
}

void RpcScanner::DeleteScanPaths(CorvaneCommon::ScanType::Enum scanType, const std::vector<std::uint64_t>& ids) {
    Detail::Required(ScanPaths(scanType).scanPaths, "the scanner")->Delete(ids);
}

void RpcScanner::ClearScanPaths(CorvaneCommon::ScanType::Enum scanType) {
    Detail::Required(ScanPaths(scanType).scanPaths, "the scanner")->Clear();
}

// As the caller sees it: threats wait for it when a report of its own scan holds them (an administrator also sees the
// newest report's, whoever's scan made it), not because another user left theirs, and not when every threat left in
// its reports is one it is not shown: it could neither see nor deal with those, and they wait for an administrator.
CorvaneScanner::State::Enum RpcScanner::StateFor(CorvaneScanner::IDirector& director,
                                                 const Detail::CallerIdentity& caller, bool administratorsView) {
    const CorvaneScanner::State::Enum state = director.CurrentStateFor(caller.uid, administratorsView);
    // A module that names no waiting report of the caller's cannot tell: its word stands.
    if (state != CorvaneScanner::State::ThreatsPending || administratorsView) return state;
    const std::vector<std::uint64_t> waiting = director.WaitingReportsOf(caller.uid);
    if (waiting.empty()) return state;
    const boost::intrusive_ptr<CorvaneScannerHistory::IDirector> history =
        modules ? modules->ScannerHistory() : boost::intrusive_ptr<CorvaneScannerHistory::IDirector>();
    const boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports = history ? history->Reports() : nullptr;
    if (!reports) return state;
    return RpcScannerHistory::WaitingFor(caller, waiting, *reports) != 0 ? state : CorvaneScanner::State::Idle;
}

CorvaneScanner::State::Enum RpcScanner::CurrentState() {
    const boost::intrusive_ptr<CorvaneScanner::IDirector> director = Director();
    if (!director) return CorvaneScanner::State::Idle;
    const Detail::CallerIdentity caller = Detail::CurrentCaller();
    return StateFor(*director, caller, Detail::IsAdministrator(caller));
}

void RpcScanner::StartWhenIdle(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                               std::uint32_t processId) {
    const boost::intrusive_ptr<CorvaneScanner::IDirector> director = Detail::Required(Director(), "the scanner");
    // A running or paused scan, the caller's own results waiting to be cleaned, or a clean under way: the program
    // turns to those instead. Another user's waiting results hold nobody else's scans: the threats stay listed and
    // cleanable, and one user cannot stop everyone's scans by leaving them. The refusal is an error that says why,
    // so a program that only asked for the scan (the command line) does not take it for started. Two calls may
    // both find the module idle; the module's own busy flag then lets one scan start and the other is refused.
    const Detail::CallerIdentity identity = Detail::CurrentCaller();
    const std::uint32_t caller = identity.uid;
    const bool administrator = Detail::IsAdministrator(identity);
    // A start that waits its turn is no start now either (error 38, as peers expect), but its own sub-system error
    // lets a program tell it as waiting; both lines go through the one budget per caller, method and minute, so a
    // user who keeps asking does not fill the log.
    const auto answer = [&identity](const wchar_t* told, const std::string& reason, int subSystemError) {
        CORVANE_LOG_REFUSAL((Logger::LineOwner{identity.uid, identity.pid}), "IRpcScanner::StartScanner",
                            L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcScanner::StartScanner",
                            Logger::LevelInfo, told << StringHelper::ToWide(reason));
        throw RCF::Exception(RCF::RcfError_UserException, reason, subSystemError);
    };
    const auto refuse = [&answer](const std::string& reason) { answer(L"Scan not started: ", reason, 0); };
    const CorvaneScanner::State::Enum state = StateFor(*director, identity, false);
    const boost::intrusive_ptr<CorvaneScanner::IScanner> scanner = director->Scanner();
    // No user holds the scanner: every run of a user who is no administrator gives way to an administrator's scan,
    // which takes the scanner from it (the stopped run's report tells that user's programs why it ended), and a
    // user's start while another's scan runs waits its turn (the module's turns; README, "What users share").
    const bool scanUnderWay = state == CorvaneScanner::State::Scanning || state == CorvaneScanner::State::ScanPaused;
    const bool takesOver = administrator && scanner && scanUnderWay && scanner->GivesWay();
    const bool takesTurn = !administrator && scanUnderWay;
    if (state != CorvaneScanner::State::Idle && !takesOver && !takesTurn) refuse(RefusedStartReason(state));
    Detail::Required(scanner, "the scanner");
    if (administrator) {
        if (!scanner->TakeOver(scanMode, scanType, processId, caller))
            refuse(RefusedStartReason(CorvaneScanner::State::Scanning));
        return;
    }
    // The custom and context-menu sets hold whatever paths the program that starts such a scan put there; a run of
    // them for a user who is no administrator reads only what that user could read.
    const CorvaneScanner::Caller runCaller = RunCaller(identity);
    const CorvaneScanner::StartOutcome::Enum outcome =
        scanner->StartInTurn(scanMode, scanType, processId, caller, SharedScanType(scanType) ? nullptr : &runCaller);
    if (outcome == CorvaneScanner::StartOutcome::Waits)
        answer(L"Scan waits its turn: ", WaitsItsTurnReason(scanner->TurnOf(caller)), ScanWaitsItsTurnError);
    if (outcome != CorvaneScanner::StartOutcome::Started) refuse(RefusedStartReason(CorvaneScanner::State::Scanning));
}

// Stopping, pausing or resuming a run is for the user who started it (the scheduler's runs are the service's) or an
// administrator: another user's would lower protection for someone else.
bool RpcScanner::OwnsScan(const Detail::CallerIdentity& caller) {
    bool owns = true;
    OnScanner([&](CorvaneScanner::IScanner& scanner) { owns = scanner.Owner() == caller.uid; });
    return owns;
}

bool RpcScanner::OwnsClean(const Detail::CallerIdentity& caller) {
    bool owns = true;
    OnCleaner([&](CorvaneScanner::ICleaner& cleaner) { owns = cleaner.Owner() == caller.uid; });
    return owns;
}

void RpcScanner::StartScanner(CorvaneCommon::ScanType::Enum scanType, std::uint32_t processId) {
    StartWhenIdle(CorvaneCommon::ScanMode::Manual, scanType, processId);
}

void RpcScanner::StartScanner(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                              std::uint32_t processId) {
    StartWhenIdle(scanMode, scanType, processId);
}

void RpcScanner::StopScanner() { RunningScanner()->Stop(); }

void RpcScanner::PauseScanner() { RunningScanner()->Pause(); }

void RpcScanner::ResumeScanner() { RunningScanner()->Resume(); }

// A report of another user's scan (or of a scan from before owners were kept, or an id the history does not hold)
// names files the caller may not touch.
bool RpcScanner::OwnsReport(const Detail::CallerIdentity& caller, std::uint64_t reportId, std::uint32_t) const {
    return ReportOwner(reportId) == caller.uid;
}

// An administrator may clean any report, as the service. Anyone else cleans only the reports of their own scans (the
// row), and the clean then acts with their access alone.
void RpcScanner::StartCleaner(std::uint64_t reportId, std::uint32_t processId) {
    const Detail::CallerIdentity caller = Detail::CurrentCaller();
    const boost::intrusive_ptr<CorvaneScanner::ICleaner> cleaner = RunningCleaner();
    cleaner->ConfirmEmailClean(EmailCleanConfirmedBy(caller.uid));
    if (Detail::IsAdministrator(caller))
        cleaner->StartFor(reportId, processId, caller.uid);
    else
        cleaner->StartAsCaller(reportId, processId, RunCaller(caller));
}

bool RpcScanner::EmailCleanConfirmedBy(std::uint32_t uid) {
    std::lock_guard<std::mutex> lock(emailCleanMutex_);
    const auto answer = emailCleanConfirmed_.find(uid);
    return answer != emailCleanConfirmed_.end() && answer->second;
}

std::uint32_t RpcScanner::ReportOwner(std::uint64_t reportId) const {
    const boost::intrusive_ptr<CorvaneScannerHistory::IDirector> history =
        modules ? modules->ScannerHistory() : boost::intrusive_ptr<CorvaneScannerHistory::IDirector>();
    const boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports = history ? history->Reports() : nullptr;
    const boost::intrusive_ptr<CorvaneScannerHistory::IReport> report = reports ? reports->Find(reportId) : nullptr;
    return report ? report->Owner() : CorvaneScannerHistory::IReport::UnknownOwner;
}

void RpcScanner::StopCleaner() { RunningCleaner()->Stop(); }

void RpcScanner::PauseCleaner() { RunningCleaner()->Pause(); }

void RpcScanner::ResumeCleaner() { RunningCleaner()->Resume(); }

// The cleaner keeps one answer for the machine, which the next clean reads: a user's own answer is given to it only
// by that user's start, so no other user's answer decides whether e-mails may be lost to a clean (the desktop
// answers and then starts, two calls another program could come between).
void RpcScanner::ConfirmEmailClean(bool confirmed) {
    const Detail::CallerIdentity caller = Detail::CurrentCaller();
    std::lock_guard<std::mutex> lock(emailCleanMutex_);
    emailCleanConfirmed_[caller.uid] = confirmed;
}

std::wstring RpcScanner::DefinitionsVersion() {
    namespace Definitions = CorvaneDefinitionsUpdater::DefinitionsLocations;
    CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelInfo, L"DefinitionsVersion");
    std::wstring version;
    try {
        const Definitions::Locations locations =
            Definitions::Get(CorvaneDefinitionsUpdater::ComponentType::AntiMalware);
        CorvaneCommon::DefinitionsLocationType::Enum location = CorvaneCommon::DefinitionsLocationType::loc1;
        if (!Definitions::LoadDefsUpdaterDefsLocation(CorvaneDefinitionsUpdater::ComponentType::AntiMalware,
                                                      location)) {
            CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelError, L"couldn't load definitions location");
            return version;
        }
        CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelInfo,
                    L"definitions location type=" << static_cast<std::int32_t>(location));
        const Definitions::Locations::const_iterator folder = locations.find(location);
        if (folder == locations.end()) {
            CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelError,
                        L"couldn't find location type in definitions locations");
            return version;
        }
        const boost::filesystem::path updateFile = folder->second / "Plugins" / "update.txt";
        CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelInfo,
                    L"update file path=" << StringHelper::ToWide(updateFile.string()));
        version = ReadVersion(updateFile);
    } catch (const std::exception& error) {
        CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelInfo, StringHelper::ToWide(error.what()));
    }
    return version;
}

}  // namespace CorvaneServiceKernel
