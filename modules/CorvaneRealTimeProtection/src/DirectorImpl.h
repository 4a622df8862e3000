#pragma once

#include "AdvancedSettings.h"
#include "CleaningQueue.h"
#include "CorvaneRealTimeProtection/IDirector.h"
#include "CorvaneRealTimeProtection/IParameters.h"
#include "CorvaneRealTimeProtectionHistory/RTPInfectedObject.h"
#include "DllHelper/Dll.h"
#include "GzfltFunctions.h"
#include "InfectedObject.h"
#include "Ntdll/Ntdll.h"
#include "OptionsImpl.h"
#include "ProcessHelper/Event.h"
#include "ScannersPool.h"
#include "SelfProtection.h"
#include "SignalsImpl.h"

#include <boost/filesystem/path.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace CorvaneRealTimeProtection {
namespace Detail {

// The folder of the anti-malware engine, where the minifilter's library lies; computed anew for every load.
boost::filesystem::path EngineFolder();

// Real-time protection: brings the minifilter up while it is built (repairing its driver service once when it
// does not start), applies the settings, makes one engine scanner per minifilter worker, starts three cleaning
// threads and protects the service; its destruction takes all of that down again in reverse.
//
// Threads: made and destroyed on the kernel's thread. The minifilter calls the three callbacks on its own worker
// threads, the kernel's remote-call threads call the interface, and the three cleaning threads (nice 10) wait on
// `infectedObjectsAvailable_`. `detectionLock_` guards `pendingClose_` and `pendingCloseBytes_`, `timeoutLock_`
// guards `timeoutObjects_`, `timeoutOrder_` and `timeoutBytes_` (both recursive; the timeout lock first when both
// are needed; neither is held across a file open, since a worker waiting on one would hold an open of someone
// else's); `infectedObjects_` has its own lock. The scan
// paths read the settings' copies atomically and the pool without a lock (it does not change after the start).
// `cleaningLock_` guards `cleaningPaths_`, the paths the cleaning threads are cleaning now.
template <class Interface>
class DirectorImpl : public Interface {
  public:
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters);
    ~DirectorImpl() override;

    boost::intrusive_ptr<ISignals> Signals() override;
    boost::intrusive_ptr<IOptions> Options() override;
    void Stop() override;
    void Join() override;

    // Each setting of the table through the object that keeps it (its module column).
#define CORVANE_DETAIL_RTP_DIRECTOR_SETTING(x_, setId_, setter_, getId_, getter_, type_, default_, scope_, bound_, \
                                            who_, lock_, kernel_, announce_, words_, module_)                      \
    type_ getter_() override { return CORVANE_DETAIL_RTP_HOLDER module_.getter_(); }                               \
    void setter_(::CorvaneCommon::Settings::In<type_> value) override {                                            \
        CORVANE_DETAIL_RTP_HOLDER module_.setter_(value);                                                          \
    }
#define CORVANE_DETAIL_RTP_HOLDER(holder_, ...) CORVANE_DETAIL_RTP_HOLDER_##holder_
#define CORVANE_DETAIL_RTP_HOLDER_Advanced advanced_
#define CORVANE_DETAIL_RTP_HOLDER_Options (*KeptOptions())
    CORVANE_REALTIMEPROTECTION_SETTINGS(CORVANE_DETAIL_RTP_DIRECTOR_SETTING, _)
#undef CORVANE_DETAIL_RTP_HOLDER_Options
#undef CORVANE_DETAIL_RTP_HOLDER_Advanced
#undef CORVANE_DETAIL_RTP_HOLDER
#undef CORVANE_DETAIL_RTP_DIRECTOR_SETTING

    // The minifilter's callbacks; the context is the director.
    static std::int32_t GzCbkScanObject(const GzScanRequest* request, std::uint32_t threadId, std::int32_t lowThread,
                                        void* context);
    static void GzCbkScanTimeout(const GzScanTimeoutInfo* info, void* context);
    static void GzCbkFileCloseHandle(const GzFileCloseInfo* info, void* context);

    void CleaningQueueBoundsForTesting(CleaningQueue::Bounds bounds) { infectedObjects_.SetBoundsForTesting(bounds); }

  private:
    // The options object, made at the start; its absence is the module's fault, thrown.
    const boost::intrusive_ptr<OptionsImpl>& KeptOptions() const;
    void Init();
    void ValidateParameters();
    void BindNtdllFunctions();
    void StartGzflt();
    void InitGzfltLibrary();
    void CleanupGzflt();
    void CreateOptions();
    void CreateInfectedObjectsAvailableEvent();
    void StartCleaningThreads();
    void CleaningThread();
    // One queued detection of a file: reached again by its name only as the very file the scan found, with its
    // owner's access (none found: recorded as changed before it could be cleaned, nothing touched), then the maker
    // check and the engine's cleaning scan of that descriptor, whose actions the engine takes with the owner's
    // access too.
    void CleanFile(const InfectedObject& object,
                   const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>& scanner);
    // The history's record of a detection that did not come as far as the engine (its file changed under its name,
    // or `count` refusals of a full queue), and the notice to its owner.
    void RecordNotCleaned(const InfectedObject& object, CorvaneRealTimeProtectionHistory::NotCleaned::Enum reason,
                          std::uint64_t count);
    // Counts a detection the cleaning queue refused in its owner's tally, which a cleaning thread tells (TellRefusals).
    void NoteRefusal(std::unique_ptr<InfectedObject> object);
    // Each owner's tally of refusals as one record and one notice, at most once a second.
    void TellRefusals();
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner> CreateCleaningScanner();
    // The outcome of a cleaning scan, reported by the engine after the action on the current detection, `object`.
    void OnCleaningDetails(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails>& current,
                           const InfectedObject& object,
                           const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails>& details,
                           CorvaneAntiMalwareEngine::ScanAction::Enum* action);
    // The detection's record, as the engine reported it, with whose name the path is.
    void AddHistoryRecord(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails>& details,
                          CorvaneAntiMalwareEngine::ScanAction::Enum action, const InfectedObject& object);
    void DeInit();

    // The on-access road of a file request: DOS name, the worker's scanner, the file's bytes through the
    // library's section, the engine's verdict, then the hand-over.
    std::int32_t ScanFileOnAcess(const GzScanRequest* request, std::uint32_t threadId, std::int32_t lowThread);
    std::wstring GetFileDosName(const void* fileReference);
    // A device's boot sector, scanned with the worker's scanner; every failure lets the device pass.
    std::int32_t ScanBootSector(const GzScanRequest* request, std::uint32_t threadId, std::int32_t lowThread);
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner> GetScanner(std::uint32_t threadId);
    // The verdict of a scanned file; a detection is queued, kept until the file is closed, or let pass. The maker
    // test reads the bytes that were scanned, through the section's descriptor.
    std::int32_t ProcessScannedFile(const GzScanRequest* request, CorvaneAntiMalwareEngine::ObjectStatus::Enum status,
                                    CorvaneAntiMalwareEngine::ThreatType::Enum threatType,
                                    const std::wstring& threatName, const std::wstring& path, int descriptor);
    // Hands a detection to the cleaning threads; one past its owner's share of the queue is dropped with a line on
    // that owner's behalf that names it, and counted in the owner's tally of refusals.
    void QueueInfectedObject(std::unique_ptr<InfectedObject> object);
    // Whether the path's scan had timed out; the entry goes either way.
    bool TakeTimeoutObject(const std::wstring& path);
    void AddTimeoutObject(const std::wstring& path);
    // Throws ExceptionHelper::Exception "<text>. Error: <status>".
    [[noreturn]] static void Throw(const std::string& text, std::int32_t status);
    // Logs "<message>. Error: <status>" at 4000 for a non-zero status.
    static void LogError(const wchar_t* message, std::int32_t status);

    boost::intrusive_ptr<OptionsImpl> options_;
    boost::intrusive_ptr<SignalsImpl> signals_;
    const boost::intrusive_ptr<IParameters> parameters_;
    std::unique_ptr<SelfProtection> selfProtection_;
    boost::shared_ptr<DllHelper::Dll> ntdll_;
    boost::shared_ptr<DllHelper::Dll> gzflt_;
    GzfltFunctionsPtr functions_;
    std::optional<DllHelper::Detail::DllFunction<NtClose_t, 1>> ntClose_;
    std::optional<DllHelper::Detail::DllFunction<NtMapViewOfSection_t, 1>> ntMapViewOfSection_;
    std::optional<DllHelper::Detail::DllFunction<NtUnmapViewOfSection_t, 1>> ntUnmapViewOfSection_;
    AdvancedSettings advanced_;
    std::recursive_mutex detectionLock_;
    std::map<std::int32_t, std::unique_ptr<InfectedObject>> pendingClose_;
    std::uint64_t pendingCloseBytes_ = 0;
    std::recursive_mutex timeoutLock_;
    // At most 4,096 paths and 16 MiB of them; the oldest goes first.
    std::set<std::wstring> timeoutObjects_;
    std::deque<std::wstring> timeoutOrder_;
    std::uint64_t timeoutBytes_ = 0;
    CleaningQueue infectedObjects_;
    boost::thread_group cleaningThreads_;
    std::shared_ptr<ProcessHelper::Event> infectedObjectsAvailable_;
    // A file's write and its opens may each be judged, so one path can be queued more than once: a second
    // detection waits for the first's cleaning, so two threads never act on one file at once (the later would find
    // it taken away and record a failed action for a file that was dealt with).
    boost::mutex cleaningLock_;
    boost::condition_variable cleaningDone_;
    std::set<std::wstring> cleaningPaths_;
    std::unique_ptr<ScannersPool> scannersPool_;
    // The detections the cleaning queue refused since they were last told, for each owner: how many, and the first
    // (its name and threat for the record and the notice). refusalsLock_ guards them and the time they were told
    // last; anyRefusals_ spares the cleaning threads the lock while there are none. At most one entry an owner.
    struct Refusals {
        std::unique_ptr<InfectedObject> first;
        std::uint64_t count = 0;
    };
    std::mutex refusalsLock_;
    std::map<std::uint32_t, Refusals> refusals_;
    std::chrono::steady_clock::time_point refusalsTold_{};
    std::atomic<bool> anyRefusals_{false};
};

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
