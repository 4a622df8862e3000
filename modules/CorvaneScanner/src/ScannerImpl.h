#pragma once

#include "CorvaneAntiMalwareEngine/IScanner.h"
#include "CorvaneScanner/IParameters.h"
#include "CorvaneScanner/IScanner.h"
#include "CorvaneScannerHistory/IInfectedObjects.h"
#include "CorvaneScannerHistory/ScanCoverage.h"
#include "DirectoryWalk.h"
#include "IgnoreListReader.h"
#include "ListedFiles.h"
#include "OptionsFactory.h"
#include "ProcessHelper/Event.h"
#include "ProgressImpl.h"
#include "RootkitScan.h"
#include "RunControl.h"
#include "RunFailure.h"
#include "ScanTurns.h"
#include "ScannerSignalsImpl.h"
#include "Stopwatch.h"
#include "TimeHelper/Clock.h"
#include "TimeShares.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/lockfree/queue.hpp>
#include <boost/lockfree/stack.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace CorvaneScanner {
namespace Detail {

using ProcessHelper::Event;

// One piece of work of the counting or scanning workers: a root path of the run (looked at by the worker that
// takes it), a folder a walk handed over (with the identity the walk saw and the mount it stays on), a file a
// scanning walk found (already tested against the exclusions), or a file the system pass listed (a running
// program's, a start-up entry's: the file it found, the descriptor the pass held of a file its path no longer leads
// to, `held`, and the user whose access it is opened with, `user`). What a walk found keeps its place, so the worker
// that takes it opens it below a folder the walk holds instead of by its path.
struct WorkItem {
    enum class Kind { Root, Folder, File, Listed };
    Kind kind = Kind::Root;
    std::string path;
    ObjectIdentity identity;
    ObjectIdentity boundary;
    ObjectPlace place;
    std::shared_ptr<const UniqueFd> held;
    std::optional<Caller> user;
};

// The on-demand scanner. Start runs a scan on a scan thread of its own (the scanner keeps the thread of the run that
// holds it and joins it on the next Start, in Join and in the destructor; a parked run's thread is its control's
// until the run holds the scanner again); the run starts and joins every other thread it needs. Stop, Pause, Resume
// and Reset reach the run that holds the scanner through its RunControl only, which also wakes its idle workers and
// its engine calls on a stop; threadMutex_ guards the scan thread. claimMutex_ guards claiming the scanner for a run
// (busy_ set and `holder_` a new control, so a Stop after the claim is never lost), the end of a run (busy_ cleared,
// `idle_` notified), `takingOver_`, the users' turns (`turns_`, `claimedAt_`, `turnsEnding_`, `turnClaimStops_` and
// the turns thread's handle); takeOverMutex_ lets one TakeOver run at a time. The turns thread (started by the first
// start that waits its turn, ended and joined by Join and the destructor) starts each waiting start when its turn
// comes, parks a user's run that has had its turn while another user waits and lets a parked run go on when its turn
// comes again; it waits on `idle_`.
template <class Interface>
class ScannerImpl : public Interface {
  public:
    // The state of one run, made by the run and destroyed when it ends (after every thread of the run has been
    // joined). Counters are atomic; the exclusion lists are filled before any worker starts and only read
    // afterwards, so the workers read them without a lock.
    struct Context {
        static constexpr std::size_t QueueCapacity = 4096;

        explicit Context(const std::shared_ptr<RunControl>& control);
        ~Context();

        bool Stopped() const { return control_->stopped.load(); }
        bool MustWait() const { return control_->MustWait(); }
        // Inside an engine call a thread waits for its user's pause alone: a run parked for another's turn waits out
        // of the engine, whose scanning process the next run needs.
        bool MustWaitInEngine() const { return control_->Paused(); }
        std::uint32_t Owner() const { return control_->owner; }

        const std::shared_ptr<RunControl> control_;
        // The run's time, its pauses and parks left out.
        Stopwatch& timer_;
        CorvaneCommon::ScanMode::Enum scan_mode_ = CorvaneCommon::ScanMode::Manual;
        CorvaneCommon::ScanType::Enum scan_type_ = CorvaneCommon::ScanType::Quick;
        // The set the run reads its paths and switches from: its owner's own, for a type kept per user.
        boost::intrusive_ptr<IOptions> options_;
        std::uint32_t process_id_ = 0;
        std::vector<boost::filesystem::path> paths_;
        boost::intrusive_ptr<CorvaneScannerHistory::IReport> report_;
        boost::intrusive_ptr<ProgressImpl<IProgress>> progress_;
        std::atomic<std::uint64_t> counting_threads_limit_{0};
        std::atomic<std::uint64_t> scanning_threads_limit_{0};
        std::atomic<std::uint64_t> rootkit_threads_{0};
        std::atomic<std::uint64_t> counting_threads_{0};
        std::atomic<std::uint64_t> scanning_threads_{0};
        // Scanning workers that ended on an error (no engine scanner, options refused, ...).
        std::atomic<std::uint64_t> failed_scanning_threads_{0};
        std::atomic<std::uint64_t> paused_threads_{0};
        std::atomic<std::uint64_t> worker_threads_{0};
        // Workers inside an engine call and not paused in one of its callbacks (InEngine), and those paused in one
        // (PauseInEngine), each of which may hold one of the engine's scanning processes meanwhile. Every engine call
        // counts twice on the first, so it keeps a cache line of its own, off the counters the progress reads.
        std::atomic<std::uint64_t> engine_paused_threads_{0};
        alignas(64) std::atomic<std::uint64_t> engine_threads_{0};
        alignas(64) std::atomic<std::uint64_t> total_files_count_{0};
        // The files the system pass put in the scan queue (running programs', start-up entries'), for the
        // scanning workers, which run when there is such work even with no path to walk.
        std::atomic<std::uint64_t> listed_files_{0};
        // The FUSE mounts when the system pass listed its files, which the workers do not enter either. Written by
        // the system pass before any scanning worker starts.
        FuseMounts fuse_mounts_;
        std::atomic<std::uint64_t> scanned_files_count_{0};
        std::atomic<std::uint64_t> pending_seconds_{0};
        // The progress arithmetic's base percent of the time before the first scanned file (Position).
        std::atomic<double> base_position_{0};
        boost::thread progress_thread_;
        boost::thread system_thread_;
        boost::thread boot_sectors_thread_;
        boost::thread_group threads_;
        boost::lockfree::queue<WorkItem*> counting_paths_queue_;
        boost::lockfree::queue<WorkItem*> scan_paths_queue_;
        std::shared_ptr<Event> counting_event_;
        std::shared_ptr<Event> scan_event_;
        // With their dot, ASCII letters in lower case.
        std::vector<std::wstring> exclude_extensions_;
        std::vector<boost::filesystem::path> exclude_paths_;
        // The objects the excluded paths name, for the walks' test of each entry.
        std::vector<ObjectIdentity> exclude_identities_;
        std::atomic<bool> threat_detected_{false};
        // The detections recorded so far (not the objects the engine could not judge), for the progress.
        std::atomic<std::uint64_t> threats_found_{0};
        // The mount points the scan did not enter and has logged, each once.
        std::mutex mount_points_mutex_;
        std::set<std::string> mount_points_;
        // Set when the history refused a write of the run: its report is not what the scan found, so the run
        // ends failed.
        std::atomic<bool> history_failed_{false};
        // Why the run failed, for its report and its end signal.
        RunFailure failure_;
        // What the history keeps for the run's owner that the run may still fill (detections and bytes of their
        // texts), and whether the run stopped because it was filled: it then ends early, its report kept whole.
        std::mutex history_room_mutex_;
        std::uint64_t history_detections_left_ = 0;
        std::uint64_t history_bytes_left_ = 0;
        std::atomic<bool> history_full_{false};
        // The detections the run found once its share was filled, which it could not record.
        std::atomic<std::uint64_t> history_not_recorded_{0};
        // The user the run's opens are made for (StartAsCaller); none for an administrator's or the service's run.
        std::optional<Caller> caller_;
        // What the caller could not open: counted, never listed.
        std::atomic<std::uint64_t> not_readable_{0};
        // The files scanned that are, or hold, an archive the run's options left closed: counted for the report.
        std::atomic<std::uint64_t> archives_not_opened_{0};
        // The engine scanners the run's workers made, for Stop to reach the calls under way.
        std::mutex engines_mutex_;
        std::vector<boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>> engines_;
        // The paths the run was asked for and does not scan, with why, in the order asked; then what the system
        // pass did not take.
        std::vector<CorvaneScannerHistory::PathNotScanned> not_scanned_;
        // The files of the system pass the engine could not judge whole (rows written up to ListedRowsLimit), and
        // those past it, counted only.
        std::atomic<std::uint64_t> listed_rows_{0};
        std::atomic<std::uint64_t> not_listed_{0};
        // Set when a quick scan reached its time bound: the run was stopped by its own bound, not by a user.
        std::atomic<bool> out_of_time_{false};
        // Set when the engine stopped judging (EngineStopped): the run was stopped by the engine's failure and ends
        // failed.
        std::atomic<bool> engine_stopped_{false};
        // Each user's share of a quick scan's time, and the users' files the system pass found past their shares
        // of files and bytes: written, with those past the share of time, as one line per user when the run ends.
        TimeShares time_shares_;
        std::map<std::uint32_t, std::uint64_t> past_the_bound_;
        // The listed files, by identity, with the user whose share of the time each takes (the machine's own all in
        // root's, the machine's share). Written by the system pass before any scanning worker starts.
        std::map<std::pair<dev_t, ino_t>, std::uint32_t> shares_of_files_;

        // Spent work items, kept for the walks to fill again: their texts keep their room, so a file the walk hands
        // to the scanning workers costs no allocation. TakeItem gives a kept one (or a new one), GiveBack keeps it
        // while there is room (else deletes it), letting go of what it held (its folder, above all).
        boost::lockfree::stack<WorkItem*> spare_items_;
        WorkItem* TakeItem();
        void GiveBack(WorkItem* item);
        struct ItemBack {
            Context* context;
            void operator()(WorkItem* item) const { context->GiveBack(item); }
        };
        using HeldItem = std::unique_ptr<WorkItem, ItemBack>;
    };

    // The rows of files the system pass listed and the engine could not judge whole that one scan writes.
    static constexpr std::uint64_t ListedRowsLimit = 500;
    // The history's room a user's scan needs to start: one detection of the longest path, with a container and an
    // inner object as long, and its threat's name.
    static constexpr std::uint64_t HistoryRoomToStart = 16 * 1024;
    // How long the system pass reads the process table at the most.
    static constexpr std::chrono::seconds ProcessTableSeconds{15};
    // How long a quick scan runs at the most (its paused time not counted), so the quick scan page's "Takes under a
    // minute" holds whatever the machine's users run.
    static constexpr std::chrono::seconds QuickScanSeconds{50};
    // Each user's programs and entries take at most this part of the quick scan's time, and the machine's own (root's
    // processes, the machine-wide start-up entries) at most this one, so that they end within the scan's bound and
    // leave the users their shares.
    static constexpr int QuickScanUserShareDivisor = 5;
    static constexpr int QuickScanMachineShareDivisor = 2;

    ScannerImpl(boost::intrusive_ptr<IParameters> parameters, boost::shared_ptr<const TimeHelper::Clock> clock);
    ~ScannerImpl() override;

    void Stop() override;
    void Join() override;
    boost::intrusive_ptr<IScannerSignals> ScannerSignals() override;
    boost::intrusive_ptr<IOptions> Options(CorvaneCommon::ScanType::Enum scanType) override;
    boost::intrusive_ptr<IOptions> OptionsOf(CorvaneCommon::ScanType::Enum scanType, std::uint32_t user) override;
    void Start(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
               std::uint32_t processId) override;
    bool StartFor(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                  std::uint32_t processId, std::uint32_t owner) override;
    std::uint32_t Owner() override { return owner_; }
    bool StartAsCaller(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                       std::uint32_t processId, const Caller& caller) override;
    bool StartGivingWay(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                        std::uint32_t processId, std::uint32_t owner) override;
    bool GivesWay() override;
    bool TakeOver(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                  std::uint32_t processId, std::uint32_t owner) override;
    StartOutcome::Enum StartInTurn(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                                   std::uint32_t processId, std::uint32_t owner, const Caller* caller) override;
    std::int32_t TurnOf(std::uint32_t owner) override;
    std::uint64_t UsersScanPathBytes(CorvaneCommon::ScanType::Enum scanType) override {
        return options_->UsersPathBytes(scanType);
    }
    void Pause() override;
    void Resume() override;
    void Reset() override;

    // The progress arithmetic of the progress thread: seconds still to go, and percent done (which keeps the
    // base percent of the time before the first scanned file in base_position_).
    double Estimated(const Context& context, double elapsed) const;
    double Position(Context& context, double elapsed, double estimated);

    // Whether the path lies at or below the folder: the path made absolute, its first elements naming the same
    // object on disk as the folder. A folder that does not exist holds nothing.
    static bool IsSubDirectory(const boost::filesystem::path& directory, const boost::filesystem::path& path);
    bool IsExcluded(Context& context, const boost::filesystem::path& path);

    void RootkitScannerFactoryForTesting(RootkitScannerFactory factory) { rootkitScannerFactory_ = std::move(factory); }
    void ThreadsLimitForTesting(std::uint64_t limit) { threadsLimit_ = limit; }
    bool PausedForTesting() {
        const std::shared_ptr<RunControl> run = Holder();
        return run && run->Paused();
    }
    // Run on the scan thread once the run is prepared (report added, before any worker starts), and once every
    // worker has ended; a hook may throw to make the run fail there.
    typedef std::function<void(Context&)> RunHook;
    void BeforeWorkersForTesting(RunHook hook) { beforeWorkers_ = std::move(hook); }
    void AfterWorkersForTesting(RunHook hook) { afterWorkers_ = std::move(hook); }

    // How long TakeOver waits for the run it stopped to end.
    void TakeOverWaitForTesting(std::chrono::milliseconds wait) { takeOverWait_ = wait; }
    // How long the turns wait for a run whose turn is over to stand still before the next run takes the scanner.
    static constexpr std::chrono::seconds ParkWait{10};

  private:
    bool StartRun(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                  std::uint32_t processId, std::uint32_t owner, std::optional<Caller> caller, bool givesWay);
    // Claims the scanner for a run of `owner` (claimMutex_ held): false when a run is under way or, for a run that
    // gives way, a TakeOver is or (unless it is the turn of `owner`'s waiting start) another user's start waits.
    bool ClaimLocked(std::uint32_t owner, bool givesWay, bool inTurn = false);
    void RefuseBusy();
    // Ends the claim: busy_ cleared, a waiting TakeOver and the turns thread woken.
    void EndClaim();
    // The run that holds the scanner, or the last one (claimMutex_ taken).
    std::shared_ptr<RunControl> Holder();
    // The turns thread: starts the first waiting start when the scanner frees, lets a parked run go on when its turn
    // comes again, and parks a user's run that has had its turn while another user waits.
    void RunTurns();
    // Parks the run that holds the scanner for the run of user `next`, once it stands still or ParkWait has passed
    // (claimMutex_ held by `claim`, let go meanwhile); false when it is not at work yet, is ending or was stopped
    // meanwhile, and goes on holding the scanner.
    bool Park(std::unique_lock<std::mutex>& claim, std::shared_ptr<RunControl> run, std::uint32_t next);
    // Gives the scanner back to a parked run (claimMutex_ held by `claim`, let go meanwhile): it holds the scanner and
    // goes on, as its programs hear; `stop` for a run the scanner's end stops.
    void GoOn(std::unique_lock<std::mutex>& claim, const std::shared_ptr<RunControl>& run, bool stop);
    // Starts a waiting start whose turn came; a start that fails is logged on its user's behalf.
    void StartWaiting(WaitingScan& waiting);
    // Ends the turns thread; the starts that wait are dropped, logged; the parked runs are kept for EndParked.
    void EndTurns();
    // Ends the parked runs one after the other, each stopped once it holds the scanner again, once the run that holds
    // it has ended (its report ends Stopped with what it covered).
    void EndParked();
    // What Stop does, for the stops the scanner makes itself (a take-over, the quick scan's bound, a detection not
    // stored), which no caller asked for.
    void StopRun(RunControl& run);
    // Starts the claimed run's thread; answers once the run has its report.
    bool Launch(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType, std::uint32_t processId,
                std::optional<Caller> caller);
    // `prepared` is kept once the run's report exists, or gets the exception that ended the run before.
    void StartInternal(const std::shared_ptr<RunControl>& control, CorvaneCommon::ScanMode::Enum scanMode,
                       CorvaneCommon::ScanType::Enum scanType, std::uint32_t processId, std::optional<Caller> caller,
                       const std::shared_ptr<std::promise<void>>& prepared);
    // Whether a pass that looks at the machine as a whole is left out: a run for a caller reads only what the
    // caller could.
    bool WholeMachinePassLeftOut(const Context& context, const wchar_t* pass);
    void InitExclusions(Context& context);
    void AddExcludePath(Context& context, const boost::filesystem::path& path);
    void InitScanPaths(Context& context);
    // Why an asked path that is no exclusion cannot be scanned, as the run's user would meet it; Unknown when it
    // can be.
    static CorvaneScannerHistory::NotScannedReason::Enum WhyNotScanned(const Context& context,
                                                                       const boost::filesystem::path& path);
    // A run of asked paths alone (custom, context menu) none of which can be scanned, with no pass that looks at
    // the machine as a whole, has nothing to do: it is not started, and the reason names the paths and why.
    void RefuseNothingToScan(const Context& context);
    void InitQueues(Context& context);
    void InitProgress(Context& context);
    void InitReport(Context& context);
    void InitThreadsLimit(Context& context);
    void InitEvents(Context& context);
    void SaveReport(Context& context, CorvaneScannerHistory::ScanEnd::Enum end);
    void CloseFailedReport(Context& context, const std::wstring& failure);
    void JoinRunThreads(Context& context);
    void ShareDetections(Context& context);
    std::wstring CurrentTime();

    // Workers and passes.
    void CalculateTotalFilesCount(Context& context);
    void ScanFiles(Context& context);
    void CountItem(Context& context, const WorkItem& item);
    void ScanItem(Context& context, const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>& engine,
                  const WorkItem& item);
    void CalculateFilesCountInDirectory(Context& context, const DirectoryWalk::Folder& folder);
    void ScanDirectory(Context& context, const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>& engine,
                       const DirectoryWalk::Folder& folder);
    void ScanFile(Context& context, const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>& engine,
                  const std::string& file, const ObjectPlace& place = ObjectPlace());
    // Files a walk found, scanned in one call of the engine (HandleBatchLimit): opened under one span of the
    // caller's identity, each counted and recorded on its own as ScanFile would. False when the engine could not
    // judge one of them.
    bool ScanFileBatch(Context& context, const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>& engine,
                       std::vector<typename Context::HeldItem>& items);
    // A listed file, when its path (opened without links) or else its process's link still leads to the file the
    // pass found; one that is gone since (its process ended) is left out, neither scanned nor counted.
    void ScanListedFile(Context& context, const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>& engine,
                        const WorkItem& item);
    // Has the engine scan the open file and records what it found, or what it could not judge. Throws what the
    // engine or the history threw.
    // `listed`: a file of the system pass, whose not-judged rows are bounded.
    void ScanOpenedFile(Context& context, const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>& engine,
                        int descriptor, const std::string& file, bool listed = false);
    // What the engine answered of an open file (its status, threat, and the flags of its own record), recorded.
    void RecordVerdict(Context& context, int descriptor, const std::string& file, const std::wstring& path,
                       CorvaneAntiMalwareEngine::ObjectStatus::Enum status,
                       CorvaneAntiMalwareEngine::ThreatType::Enum threatType, const std::wstring& threatName,
                       std::int32_t objectFlags, bool listed);
    // Adds lines to what the run does not scan, in its report and its progress.
    void AddNotScanned(Context& context, const std::vector<CorvaneScannerHistory::PathNotScanned>& lines);
    void ScanFileHandle(Context& context, const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>& engine,
                        const std::wstring& file, const std::wstring& name);
    void RunSystemScan(Context& context);
    void SystemScan(Context& context);
    // Lists the files of the running programs (with processes on) and of the start-up entries (with the registry
    // option on) into the scan queue, each once and not excluded.
    void ListFiles(Context& context);
    void RunBootSectorsScan(Context& context);
    void BootSectorsScan(Context& context);
    void RunRootkitScan(Context& context);
    void RootkitScan(Context& context);
    void RunProgressThread(Context& context);
    // Asks the engine scanner's call under way to stop; an engine that cannot take it is logged.
    static void StopEngine(CorvaneAntiMalwareEngine::IScanner& engine);
    void Pause(Context& context);
    // A pause in an engine call's callback: the worker counts among those paused in an engine call while it stands
    // there.
    void PauseInEngine(Context& context);
    // Whether every worker stands for the user's pause: paused, or inside an engine call while a worker paused in
    // one may hold the scanning process it waits for.
    static bool WorkersStand(const Context& context);
    void AnnouncePauseWhenAllPaused(Context& context);
    // Counts the worker among those inside an engine call while it lives.
    struct InEngine {
        InEngine(ScannerImpl& scanner, Context& context);
        ~InEngine();
        InEngine(const InEngine&) = delete;
        InEngine& operator=(const InEngine&) = delete;

        Context& context_;
    };
    void WorkerEnded(Context& context);

    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner> CreateMalwareScanner(Context& context);
    void ApplyScanOptions(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>& engine, Context& context);
    boost::signals2::connection AttachMalwareScannerSignalsAutoClean(
        Context& context, const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>& engine);
    boost::signals2::connection AttachMalwareScannerSignalsNoAutoClean(
        Context& context, const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>& engine);
    // Takes one detection's room of what the history keeps for the run's owner; false, and the run stopped to end
    // early, once it is full.
    bool TakeHistoryRoom(Context& context, const std::wstring& path, const std::wstring& parents,
                         const std::wstring& inner, const std::wstring& threatName);
    // Records one object of the run, stored whole: a detection, or an object the engine could not judge (action
    // None, with why). A record the history refused fails the run (CheckRecorded) and throws; nothing of it is
    // left. Null when the owner's share of the history is full.
    boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject> Record(
        Context& context, const CorvaneScannerHistory::NewDetection& detection);
    // A scanned file's record, with the identity of the file open as `descriptor`: a detection waits for its clean
    // (QuarMoveArch), anything else is not judged, for the reason given.
    boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject> AddInfectedObject(
        Context& context, const std::wstring& file, CorvaneAntiMalwareEngine::ObjectStatus::Enum status,
        CorvaneAntiMalwareEngine::ThreatType::Enum threatType, const std::wstring& threatName, int descriptor,
        CorvaneScannerHistory::NotJudgedReason::Enum notJudged = CorvaneScannerHistory::NotJudgedReason::Unknown);
    // An object a pass reported, recorded with the action given.
    boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject> AddDetectedObject(
        Context& context, const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails>& details, int descriptor,
        CorvaneAntiMalwareEngine::ScanAction::Enum action);
    // The engine judges nothing any more (an object came back with the engine-stopped flag, or it had failed when
    // the run began): what the run would scan from here would be judged by nobody, so the run is stopped to end
    // failed with the engine's reason; what it recorded before stays.
    void EngineStopped(Context& context);
    // Throws, after marking the run failed and asking it to stop, when the history did not take the record; the
    // reason names a detection (a threat it found) or another record (the scan's record) and why.
    void CheckRecorded(Context& context, const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject>& record,
                       bool detection);

    bool IsExtensionExcluded(Context& context, const std::string& path);
    bool IsIdentityExcluded(Context& context, const ObjectIdentity& identity);

    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::shared_ptr<const TimeHelper::Clock> clock_;
    const boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals_;
    const boost::shared_ptr<OptionsFactory> options_;
    std::mutex claimMutex_;
    std::condition_variable idle_;
    std::atomic<bool> busy_{false};
    // The run that holds the scanner while busy_, else the last one (null before the first).
    std::shared_ptr<RunControl> holder_;
    // The owner of holder_, for Owner without the lock.
    std::atomic<std::uint32_t> owner_{ServiceOwner};
    bool takingOver_ = false;
    std::mutex takeOverMutex_;
    std::chrono::milliseconds takeOverWait_{30000};
    ScanTurns turns_;
    // When the run under way claimed the scanner, or went on after it was parked, on the clock's steady time.
    TimeHelper::Clock::SteadyTime claimedAt_{};
    bool turnsEnding_ = false;
    // The Stop calls of callers so far, and, for a run the turns thread started, how many there had been at its
    // claim: a caller's Stop frees the scanner and a waiting start may take it before the caller's Join ends the
    // turns; that run is one the caller's Stop never reached, and Join stops it.
    std::atomic<std::uint64_t> stopsAsked_{0};
    std::optional<std::uint64_t> turnClaimStops_;
    // The parked runs EndTurns took from the turns, for EndParked.
    std::deque<std::shared_ptr<RunControl>> parkedAtEnd_;
    std::thread turnsThread_;
    std::mutex threadMutex_;
    boost::thread scanThread_;

    RootkitScannerFactory rootkitScannerFactory_;
    std::uint64_t threadsLimit_ = 0;
    const double quickScanSeconds_ = static_cast<double>(QuickScanSeconds.count());
    RunHook beforeWorkers_;
    RunHook afterWorkers_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
