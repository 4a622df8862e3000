#pragma once

#include "CleanerSignalsImpl.h"
#include "CorvaneAntiMalwareEngine/IScanner.h"
#include "CorvaneScanner/ICleaner.h"
#include "CorvaneScanner/IParameters.h"
#include "CorvaneScannerHistory/IReport.h"
#include "HeldObject.h"
#include "ProcessHelper/Event.h"
#include "ProgressImpl.h"
#include "Stopwatch.h"
#include "TimeHelper/Clock.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace CorvaneScanner {
namespace Detail {

using ProcessHelper::Event;

// The cleaner: applies the actions recorded for a finished scan's detections. Start runs a clean on a clean
// thread of its own, which the cleaner keeps and joins on the next Start, in Join and in the destructor; the
// clean thread starts the run's cleaning thread and progress thread and joins both before it ends. Stop, Pause
// and Resume reach the run through the atomic flags and the pause event only; threadMutex_ guards the clean
// thread, pauseMutex_ the pause flag and event together.
//
// Each detection's file is opened by the cleaner, without following a link in any component of its path, and the
// engine scans that descriptor and applies the recorded action while it finds a threat in it. When the held file is
// the one the scan found (device, inode, birth time) and the engine finds it clean, it is recorded as Clean. When it
// is not (another file took the path, the content was written anew and renamed over it, a file system without birth
// times saw its change time move), what the engine finds decides: a threat is a detection of its own, cleaned with
// the recorded action and recorded with the new file's identity; a clean file is not touched and is recorded as
// ScanFailed, never Clean, since the detected object was never seen clean. A detection whose file cannot be opened
// so, or cannot be read, is recorded as ScanFailed and not touched.
template <class Interface>
class CleanerImpl : public Interface {
  public:
    // The state of one run, made by the clean thread and destroyed when the run ends, after both threads of the
    // run have been joined. The counters are atomic: the cleaning thread changes them, the progress thread reads
    // them.
    struct Context {
        explicit Context(const boost::shared_ptr<const TimeHelper::Clock>& clock)
            : timer_([clock] { return clock->Steady(); }) {}

        std::uint64_t report_id_ = 0;
        std::uint32_t process_id_ = 0;
        Stopwatch timer_;
        boost::intrusive_ptr<CorvaneScannerHistory::IReport> report_;
        boost::intrusive_ptr<ProgressImpl<IProgress>> progress_;
        boost::thread cleaning_thread_;
        boost::thread progress_thread_;
        std::atomic<std::uint64_t> worker_threads_{0};
        std::atomic<std::uint64_t> paused_threads_{0};
        std::atomic<std::uint64_t> total_files_count_{0};
        std::atomic<std::uint64_t> scanned_files_count_{0};
        // Whether this run holds the report's lock.
        bool report_locked_ = false;
        // The detection being cleaned, set on the cleaning thread before the engine scans its file (the engine
        // reports on that thread too): whether the held file is another one than the scan found, and its identity.
        bool object_changed_ = false;
        CorvaneScannerHistory::FileIdentity held_identity_;
        // The user the clean acts for (StartAsCaller); none for an administrator's or the service's clean.
        std::optional<Caller> caller_;
        // While the engine scans a detection's file: the file held, and, for a caller, the detection whose file
        // the caller's own child deletes once the engine is done with it.
        const HeldObject* held_ = nullptr;
        boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject> removal_;
    };

    // The clock times the run and paces its progress.
    explicit CleanerImpl(boost::intrusive_ptr<IParameters> parameters,
                         boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System());
    ~CleanerImpl() override;

    void Stop() override;
    void Join() override;
    boost::intrusive_ptr<ICleanerSignals> CleanerSignals() override;
    void Start(std::uint64_t reportId, std::uint32_t processId) override;
    bool StartFor(std::uint64_t reportId, std::uint32_t processId, std::uint32_t owner) override;
    std::uint32_t Owner() override { return owner_; }
    bool StartAsCaller(std::uint64_t reportId, std::uint32_t processId, const Caller& caller) override;
    void Pause() override;
    void Resume() override;
    void ConfirmEmailClean(bool confirmed) override;

    // The module raises the cleaner's signals through this.
    const boost::intrusive_ptr<CleanerSignalsImpl<ICleanerSignals>>& Signals() const { return signals_; }

    bool StoppedForTesting() const { return stopped_; }
    bool PausedForTesting() const { return paused_; }
    bool EmailCleanConfirmedForTesting() const { return emailCleanConfirmed_; }
    bool PauseEventSetForTesting() const { return pauseEvent_.IsSet(); }
    // Runs on the cleaning thread once a detection's file is opened, before the engine scans it.
    void BeforeCleanFileForTesting(std::function<void(const std::string& path)> hook) {
        beforeCleanFile_ = std::move(hook);
    }

  private:
    typedef boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner> EnginePtr;
    typedef boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject> InfectedObjectPtr;

    bool StartRun(std::uint64_t reportId, std::uint32_t processId, std::uint32_t owner, std::optional<Caller> caller);
    // `report` is the report StartRun locked, or null for a clean that waits for the user's word on e-mail.
    void StartInternal(std::uint64_t reportId, boost::intrusive_ptr<CorvaneScannerHistory::IReport> report,
                       std::uint32_t processId, const std::optional<Caller>& caller);
    // For a caller's clean, the action the engine is handed for a detection of the held file: a delete is left to
    // the caller's own child (RemoveCallersFile), a move to the quarantine is handed on only where the caller could
    // remove the file, and refused (ScanFailed) otherwise.
    void GateForCaller(Context& context, const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails>& details,
                       const InfectedObjectPtr& object, CorvaneAntiMalwareEngine::ScanAction::Enum& action);
    void RemoveCallersFile(Context& context, const HeldObject& held);
    bool EmailsWillBeLost(std::uint64_t reportId);
    // Locks the report for the run, on the caller's thread: throws, with the reason, when there is no such report or
    // the lock cannot be stored, so that nothing is touched by a clean its history cannot follow.
    boost::intrusive_ptr<CorvaneScannerHistory::IReport> LockReport(std::uint64_t reportId);
    void InitProgress(Context& context);
    void EndFailedRun(Context& context);

    void RunCleaningThread(Context& context);
    void RunProgressThread(Context& context);
    EnginePtr CreateMalwareScanner();
    boost::signals2::connection AttachMalwareScannerSignals(Context& context, const EnginePtr& engine);
    void ObjectReported(Context& context, CorvaneAntiMalwareEngine::IScanner& scanner,
                        const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails>& details,
                        CorvaneAntiMalwareEngine::ScanAction::Enum* action);
    void CleanObject(Context& context, const EnginePtr& engine, const InfectedObjectPtr& object);
    // Whether the held file is the one the scan recorded the detection for.
    static bool IsDetectedFile(const InfectedObjectPtr& object, const HeldObject& held);
    // The engine's verdict on the held file as a whole (ScanFailed when the engine failed).
    CorvaneAntiMalwareEngine::ObjectStatus::Enum CleanFile(Context& context, const EnginePtr& engine,
                                                           const HeldObject& held, const std::wstring& path);
    void CleanChangedFile(Context& context, const EnginePtr& engine, const HeldObject& held,
                          const InfectedObjectPtr& object);
    void SetCorrespondingObjectStatus(const InfectedObjectPtr& object);

    void ProcessCleanObject(const Context& context, const InfectedObjectPtr& object);
    void ProcessInfectedObject(const Context& context, const InfectedObjectPtr& object,
                               CorvaneAntiMalwareEngine::ScanAction::Enum& action);
    void ProcessSuspiciousObject(const Context& context, const InfectedObjectPtr& object,
                                 CorvaneAntiMalwareEngine::ScanAction::Enum& action);
    static void RecordActionNotAvailable(const CorvaneAntiMalwareEngine::IObjectDetails& details,
                                         CorvaneScannerHistory::IInfectedObject& object);
    static CorvaneScannerHistory::ActionFailedReason::Enum StoreRefusal(
        const CorvaneAntiMalwareEngine::IObjectDetails& details);
    // A file that is not the detected one was found clean: it is kept and the detection is not recorded as Clean.
    void KeepChangedFile(const InfectedObjectPtr& object);
    void Pause(Context& context);

    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::shared_ptr<const TimeHelper::Clock> clock_;
    const boost::intrusive_ptr<CleanerSignalsImpl<ICleanerSignals>> signals_;
    std::atomic<bool> busy_{false};
    // Written only by the Start that set busy_, before the clean thread exists.
    std::atomic<std::uint32_t> owner_{ServiceOwner};
    std::mutex threadMutex_;
    boost::thread cleanThread_;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> emailCleanConfirmed_{false};
    std::mutex pauseMutex_;
    Event pauseEvent_{true, true};

    std::function<void(const std::string&)> beforeCleanFile_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
