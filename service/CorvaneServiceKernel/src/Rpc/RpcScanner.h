#pragma once

#include "CorvaneScanner/IDirector.h"
#include "CorvaneScanner/IOptions.h"
#include "CorvaneScanner/IScanPaths.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcScannerImplData>;

// The server object of IRpcScanner: the on-demand scanner and its cleaner as the programs of the users'
// sessions see them. Every call takes the scanner module's director anew from the module set and holds it only
// for that call; while the module is missing each method gives its fixed answer (false, 0, nothing done, in/out
// arguments back as they came), without an error or a log line. The object adds one rule of its own: a scan is
// started only while the module is idle. Everything the scanner and the cleaner do reaches every recorded
// program as an IRpcScannerSignal callback (the relay, connected by AttachSignals).
//
// Threads: the interface methods run on the interface server's threads, several at once; they take no lock of
// their own. The relay's handlers run on whichever module thread raises the signal (scan, worker, progress and
// clean threads, or a remote-call thread for events raised inside a call, such as ScannerBusy) and send under
// the emitter's lock. `attachMutex_` guards the connections, which AttachSignals replaces (at start and when the
// kernel creates the module later).
//
// Lifetime: made by the interface server as a shared object; each handler holds only a weak reference, so an
// event that races with the object's end finds it gone and sends nothing. The destructor disconnects the relay.
class RpcScanner final : public Detail::SignalsEmiterImpl<RpcScannerImplData>,
                         public RpcScannerImplData,
                         public boost::enable_shared_from_this<RpcScanner> {
  public:
    // What a user's scan needs left on the data folder beyond its reserve to start (its report's first writes), as
    // the rows of the starts read it (Reserve).
    template <class... A>
    static std::uint64_t ReportBytes(const A&...) {
        return 1024 * 1024;
    }

    RpcScanner();
    ~RpcScanner();

    // Takes the module set (replacing an earlier one), attaches the relay and tells the recorded programs
    // whether the scanner module is there (`Initialized`). The hosting calls it once, before the object serves.
    void SetModules(boost::shared_ptr<Modules> modules);
    // Connects one handler to every signal of the scanner's and the cleaner's signal objects. A second call
    // replaces each connection, so no event reaches a program twice. Without the module nothing changes.
    void AttachSignals();

    // IRpcScanner; Identify is the emitter's.
    bool Initialized();
    void DatabaseInfo(std::uint32_t& number, std::wstring& releaseTime);
    // The options' setters and getters, made from the scanner's table (CorvaneScanner/Settings.h) over ReadSetting
    // and WriteSetting.
    CORVANE_SCANNER_SETTINGS(CORVANE_SETTING_KEYED_BODIES, CorvaneCommon::ScanType::Enum)
    std::uint64_t ScanPathsCount(CorvaneCommon::ScanType::Enum scanType);
    // Appends to the list the program sent.
    void QueryScanPaths(CorvaneCommon::ScanType::Enum scanType, std::uint64_t offset, std::uint64_t limit,
                        std::vector<CorvaneScanner::ScanPath>& paths);
    void AddScanPaths(CorvaneCommon::ScanType::Enum scanType, const std::vector<std::wstring>& paths);
    void DeleteScanPaths(CorvaneCommon::ScanType::Enum scanType, const std::vector<std::uint64_t>& ids);
    void ClearScanPaths(CorvaneCommon::ScanType::Enum scanType);
    CorvaneScanner::State::Enum CurrentState();
    // Both start a scan only while the module is idle for the caller (another user's waiting threats do not hold
    // it); otherwise the call answers an error that says why. The first starts it as a manual scan. The scan is
    // the caller's: stopping, pausing and resuming it (and a clean, the cleaner's three) are for the user who
    // started it or an administrator, error 13 for anyone else.
    void StartScanner(CorvaneCommon::ScanType::Enum scanType, std::uint32_t processId);
    void StartScanner(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                      std::uint32_t processId);
    void StopScanner();
    void PauseScanner();
    void ResumeScanner();
    void StartCleaner(std::uint64_t reportId, std::uint32_t processId);
    void StopCleaner();
    void PauseCleaner();
    void ResumeCleaner();
    // The caller's answer to the question whether e-mails may be lost to a clean; the next clean the same user starts
    // takes it, no other user's.
    void ConfirmEmailClean(bool confirmed);
    // The version text of the anti-malware engine's current definitions, read from the definitions folder the
    // definitions updater recorded as current. Works without the scanner module; every failure is logged and
    // gives empty text.
    std::wstring DefinitionsVersion();

    // The rows' conditions (IRpcScanner.h): the quick and full sets, which every user's scans read (the scheduled
    // ones too), where the custom and context-menu sets are each user's own; the run or the report is the caller's;
    // what the caller's list of the set holds.
    template <class... A>
    static bool SharedSet(CorvaneCommon::ScanType::Enum scanType, const A&...) {
        return scanType != CorvaneCommon::ScanType::Custom && scanType != CorvaneCommon::ScanType::ContextMenu;
    }
    bool OwnsScan(const Detail::CallerIdentity& caller);
    bool OwnsClean(const Detail::CallerIdentity& caller);
    bool OwnsReport(const Detail::CallerIdentity& caller, std::uint64_t reportId, std::uint32_t processId) const;
    Detail::QuotaUse OwnScanPaths(const Detail::CallerIdentity& caller, CorvaneCommon::ScanType::Enum scanType,
                                  const std::vector<std::wstring>& paths) const;

  private:
    typedef RcfClient<IRpcScannerSignal> SignalClient;

    // The module's state as the caller sees it: `administratorsView` also counts the newest report's waiting
    // threats, whoever's scan made them.
    CorvaneScanner::State::Enum StateFor(CorvaneScanner::IDirector& director, const Detail::CallerIdentity& caller,
                                         bool administratorsView);

    // The objects one call walks through, held until the call returns and released in reverse order.
    struct Chain {
        boost::intrusive_ptr<CorvaneScanner::IDirector> director;
        boost::intrusive_ptr<CorvaneScanner::IScanner> scanner;
        boost::intrusive_ptr<CorvaneScanner::IOptions> options;
        boost::intrusive_ptr<CorvaneScanner::IScanPaths> scanPaths;
    };

    boost::intrusive_ptr<CorvaneScanner::IDirector> Director() const;
    // The scanner's or the cleaner's run a call acts on; without the module the call answers "feature not
    // available" (39) rather than be taken for done.
    boost::intrusive_ptr<CorvaneScanner::IScanner> RunningScanner() const;
    boost::intrusive_ptr<CorvaneScanner::ICleaner> RunningCleaner() const;
    // Empty members from the first missing object on. The set is the calling user's own for a type kept per user
    // (custom, context menu), the machine's otherwise.
    Chain Options(CorvaneCommon::ScanType::Enum scanType) const;
    Chain ScanPaths(CorvaneCommon::ScanType::Enum scanType) const;
    // An option of the set of `scanType`: `read(options)`, or `absent` without the module; `write(options)`, or
    // "feature not available" (39) without it.
    template <class T, class Read>
    T ReadSetting(CorvaneCommon::ScanType::Enum scanType, Read read, T absent) const {
        const Chain chain = Options(scanType);
        return chain.options ? read(*chain.options) : absent;
    }
    template <class Write>
    void WriteSetting(CorvaneCommon::ScanType::Enum scanType, Write write) const {
        const Chain chain = Options(scanType);
        write(*Detail::Required(chain.options, "the scanner"));
    }
    void StartWhenIdle(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                       std::uint32_t processId);
    template <class Operation>
    void OnScanner(Operation operation);
    template <class Operation>
    void OnCleaner(Operation operation);
    // The user whose scan made the report, as the scan history keeps it; UnknownOwner when there is no such report
    // (or no history).
    std::uint32_t ReportOwner(std::uint64_t reportId) const;
    // Whether the user confirmed that e-mails may be lost to its next clean (false when it never answered).
    bool EmailCleanConfirmedBy(std::uint32_t uid);

    std::mutex attachMutex_;
    std::mutex emailCleanMutex_;
    std::map<std::uint32_t, bool> emailCleanConfirmed_;
    // One per relayed signal: the scanner's fourteen, then the cleaner's eight. Destroyed last member first.
    boost::signals2::scoped_connection configurationChanged_;
    boost::signals2::scoped_connection scanPathsAdded_;
    boost::signals2::scoped_connection scanPathsDeleted_;
    boost::signals2::scoped_connection scanPathsCleared_;
    boost::signals2::scoped_connection userConfigurationChanged_;
    boost::signals2::scoped_connection userScanPathsAdded_;
    boost::signals2::scoped_connection userScanPathsDeleted_;
    boost::signals2::scoped_connection userScanPathsCleared_;
    boost::signals2::scoped_connection scannerBusy_;
    boost::signals2::scoped_connection scanStarted_;
    boost::signals2::scoped_connection scanProgressChanged_;
    boost::signals2::scoped_connection scanPaused_;
    boost::signals2::scoped_connection scanResumed_;
    boost::signals2::scoped_connection scanStopped_;
    boost::signals2::scoped_connection scanDone_;
    boost::signals2::scoped_connection scanFailed_;
    boost::signals2::scoped_connection scanReseted_;
    boost::signals2::scoped_connection threatDetected_;
    boost::signals2::scoped_connection cleanStarted_;
    boost::signals2::scoped_connection cleanProgressChanged_;
    boost::signals2::scoped_connection cleanPaused_;
    boost::signals2::scoped_connection cleanResumed_;
    boost::signals2::scoped_connection cleanStopped_;
    boost::signals2::scoped_connection cleanDone_;
    boost::signals2::scoped_connection cleanFailed_;
    boost::signals2::scoped_connection emailCleanConfirmation_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(Scanner)
