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

#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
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
// Each detection's file is opened by the cleaner, without following a link in any component of its path; when it
// is the file the scan found (device, inode, birth time), the engine scans that descriptor and applies the
// recorded action while it still finds a threat. A file the engine finds clean, or another file that took the
// path, is recorded as Clean and not touched; a detection whose file cannot be opened so is recorded as
// ScanFailed and not touched.
template <class Interface>
class CleanerImpl : public Interface {
  public:
    // The state of one run, made by the clean thread and destroyed when the run ends, after both threads of the
    // run have been joined. The counters are atomic: the cleaning thread changes them, the progress thread reads
    // them.
    struct Context {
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
    };

    explicit CleanerImpl(boost::intrusive_ptr<IParameters> parameters);
    ~CleanerImpl() override;

    void Stop() override;
    void Join() override;
    boost::intrusive_ptr<ICleanerSignals> CleanerSignals() override;
    void Start(std::uint64_t reportId, std::uint32_t processId) override;
    void Pause() override;
    void Resume() override;
    void ConfirmEmailClean(bool confirmed) override;

    // Seconds the run still needs: the detections left times the time per detection so far; 0 before the first.
    double Estimated(const Context& context, double elapsed) const;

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

    void StartInternal(std::uint64_t reportId, std::uint32_t processId);
    bool EmailsWillBeLost(std::uint64_t reportId);
    void InitReport(Context& context);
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
    void CleanFile(Context& context, const EnginePtr& engine, const HeldObject& held, const std::wstring& path);
    void SetCorrespondingObjectStatus(const InfectedObjectPtr& object);

    void ProcessCleanObject(const InfectedObjectPtr& object);
    void ProcessInfectedObject(const InfectedObjectPtr& object, CorvaneAntiMalwareEngine::ScanAction::Enum& action);
    void ProcessSuspiciousObject(const InfectedObjectPtr& object, CorvaneAntiMalwareEngine::ScanAction::Enum& action);
    void Pause(Context& context);

    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::intrusive_ptr<CleanerSignalsImpl<ICleanerSignals>> signals_;
    std::atomic<bool> busy_{false};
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
