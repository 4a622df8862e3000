#pragma once

#include "EventSource.h"
#include "OptionStore.h"
#include "VendorSdk/Minifilter.h"
#include "VerdictCache.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <sys/stat.h>
#include <vector>

namespace Gzflt {

// The minifilter library: features, options, callbacks, and the threads that judge every event of the source.
//
// Threads, all started and joined by this class:
// - normal workers (ids 0 to N-1), started by set-option 0x4004: each reads the source itself, one event per read,
//   judges it and answers, then reads on without sleeping for a moment (lingers), so an opener's next file is
//   judged by the same worker on the same processor;
// - the spare reader, started with them: reads whenever no normal worker is free (so the group is always read),
//   allows the service's own opens at once and hands every other event to the workers through the hand-over
//   queue; past four events per worker they wait there in the watchdog's care, up to WaitingLimit, past which
//   (and while the oldest busy worker is overdue) they are allowed at once, logged and counted;
// - the close-write reader (nice 10), started with them: drops the cached verdict of each file closed after writing
//   and queues its scan for the low-priority workers;
// - low-priority workers (ids N and N+1, nice 10), started by set-option 0x4001: scan close-write and
//   boot-sector requests from the request queue;
// - the watchdog, started with the files feature: answers "allow" for any permission event that waited longer
//   than the time-out, and takes the events it answered out of the hand-over queue;
// - the mount watcher, started with the files feature: marks mounts made since and queues the boot sector of a
//   newly mounted disk.
// Cleanup (Shutdown) stops the mount watcher and removes the marks, stops and joins the workers and both readers
// while the watchdog still answers, then joins the watchdog, and closes the group last, so no answer goes to a reused
// descriptor number (both groups close together).
//
// Locks: readLock_ is held by the worker waiting on the group, which waits on lingerEnded_ (lingerLock_) while a
// worker lingers; queueLock_ guards the hand-over queue, the request queue and the inodes queued; pendingLock_ the
// pending permission events; each callback slot has its own lock; failedLock_ the scan ids marked as failed; each
// pending event's verdictLock orders the watchdog's answer and time-out report against the worker's scan start and
// answer. No lock of the core is held across a module call, except a pending event's verdictLock across the
// time-out report (the module only records the path there).
class GzfltCore {
  public:
    explicit GzfltCore(std::unique_ptr<EventSource> source);
    ~GzfltCore();

    _GZFLT_FUNCTIONS* Table() { return &table_; }
    void Shutdown();

    std::int32_t InitFeature(std::uint32_t feature);
    std::int32_t UninitFeature(std::uint32_t feature);
    std::int32_t StartFeature(std::uint32_t feature);
    std::int32_t StopFeature(std::uint32_t feature);
    std::int32_t GetOption(std::uint32_t option, std::uint64_t* value);
    std::int32_t SetOption(std::uint32_t option, std::uint64_t value);
    std::int32_t SetOptionData(std::uint32_t option, const void* data, std::uint32_t length);
    std::int32_t SetCallback(std::uint32_t callback, void* function, void* context);
    std::int32_t RemoveCallback(std::uint32_t callback, void* function);
    std::int32_t CreateSection(const GzScanRequest* request, GzSectionInfo* section);
    std::int32_t QueryDosName(const void* fileReference, char16_t** name);
    std::int32_t FreeBuffer(void* buffer);
    std::int32_t InvalidateCache(const char16_t* path);

    // Queues a boot-sector request for a low-priority worker. False when the queue is full.
    bool QueueBootSector(const std::string& device);
    // Answers every waiting permission event as overdue now.
    void FireTimeouts();

    // How long a worker that has just answered keeps reading the group before it sleeps; tests lengthen it, so a
    // test's next event never misses it.
    void SetLingerForTesting(std::chrono::microseconds linger) { linger_ = linger.count(); }
    // Moves the clock that dates a scan's start, so tests need not wait for a file to age.
    void SetClockOffsetForTesting(std::int64_t seconds) { clockOffset_ = seconds; }

    OptionStore& Options() { return options_; }
    VerdictCache& Cache() { return cache_; }
    std::uint64_t AllowedWithoutScan() const { return allowedWithoutScan_; }
    std::uint64_t AllowedAtTimeOut() const { return allowedAtTimeOut_; }
    std::size_t FailedScansForTesting();
    std::size_t WaitingForTesting();

  private:
    // A permission event until its last holder (the worker judging it, the watchdog answering it) lets go; its
    // descriptor closes only then, so no answer or path lookup ever reaches a reused descriptor number.
    struct Pending {
        Pending() = default;
        Pending(const Pending&) = delete;
        Pending& operator=(const Pending&) = delete;
        ~Pending();
        Event event;
        std::atomic<bool> answered{false};
        std::mutex verdictLock;
        bool inModule = false;  // a worker handed it to the module; guarded by verdictLock
        std::chrono::steady_clock::time_point since;
        bool screened = false;  // the tests before a scan were made; status holds the file's
        struct stat status {};
    };
    struct Request {
        std::uint32_t reason = 0;
        Event event;
        std::string device;
    };
    struct CallbackSlot {
        std::mutex lock;
        std::condition_variable idle;
        void* function = nullptr;
        void* context = nullptr;
        int running = 0;
    };

    CallbackSlot* Slot(std::uint32_t callback);
    // Calls run only while the slot holds a function; RemoveCallback waits for the running ones.
    bool Enter(CallbackSlot& slot, void** function, void** context);
    void Leave(CallbackSlot& slot);
    std::int32_t CallScanObject(const GzScanRequest& request, std::uint32_t threadId, bool low);
    void CallFileClose(std::int32_t scanId);
    void CallScanTimeout(const Event& event);

    void StartWorkers();
    void StartLowWorkers();
    void Worker(std::uint32_t id);
    void SpareReader();
    void CloseWriteReader();
    void LowWorker(std::uint32_t id);
    void Watchdog();
    void MountWatcher();
    // Reads the group, answering the events that need no module call, until one does (returned, in pending_);
    // null when none came in time, when stopping, or when the spare reader handed events over.
    std::shared_ptr<Pending> ReadUntilAScanIsNeeded();
    // The worker that has just answered: the next event read within the linger time, not screened yet; null when
    // none came, the spare reader handed events over, or stopping.
    std::shared_ptr<Pending> ReadRightAfterAnswer();
    // Counts the worker in lingering_.
    void StartLingering();
    // A pending event for what was read.
    std::shared_ptr<Pending> Take(const Event& event);
    // Tests 1-6 of a permission event: true when they answered it.
    bool Screen(Pending& pending);
    // Leaves the worker counted in lingering_, from just before its answer (after the file-close callback of a
    // refused open); ReadRightAfterAnswer ends that.
    void Handle(const std::shared_ptr<Pending>& pending, std::uint32_t id);
    void HandleCloseWrite(Event event);
    // Whether the file's size, modification or change time differ from those of the earlier look.
    static bool ChangedSince(int descriptor, const struct stat& before);
    bool Answer(Pending& pending, bool allow);
    void Forget(const std::shared_ptr<Pending>& pending);
    // The host itself, or a process it was told to trust.
    bool OwnOrTrusted(pid_t pid);
    // Tests 1-4 and 6 of a permission event: true when the file is let through without a scan.
    bool PassesUnscanned(const Event& event, const struct stat& status, bool* regular);
    // Whether the event's file is excluded by its name: its extension, or its path where the name is this
    // namespace's own.
    bool Excluded(const Event& event);
    void FillRequest(GzScanRequest* request, std::uint32_t reason, const Event* event, const struct stat* status);
    void ClearCache();
    void ApplyMarks();
    // Why opens went through without a verdict, or wait for one: each logged at most once a second.
    enum class Unjudged { TimedOut, NoFreeWorker, TooManyWaiting, QueueFull };
    void Overload(Unjudged what);
    // Drops the answered events from the hand-over queue and the pending ones: no worker scans them afterwards.
    void RemoveAnswered();
    void ForgetFailedScan(std::int32_t scanId);
    // Whether the worker reading the group has been stuck in the tests of one event (a hung file system).
    bool ReaderStuck() const;

    std::unique_ptr<EventSource> source_;
    _GZFLT_FUNCTIONS table_{};
    OptionStore options_;
    VerdictCache cache_;
    const std::chrono::milliseconds timeout_;
    const std::uint32_t normalThreads_;
    const std::uint32_t lowThreads_ = 2;
    const pid_t ownProcess_;
    // Processes whose opens pass as the host's own do (GZFLT_OPTION_TRUST_PROCESS).
    std::mutex trustedLock_;
    std::set<pid_t> trusted_;
    std::atomic<bool> anyTrusted_{false};

    std::mutex featureLock_;
    std::set<std::uint32_t> initialised_;
    std::set<std::uint32_t> started_;
    bool groupOpen_ = false;
    bool marked_ = false;

    CallbackSlot scanObject_;
    CallbackSlot scanTimeout_;
    CallbackSlot fileClose_;

    std::atomic<bool> stopping_{false};
    std::atomic<bool> stopWatchdog_{false};
    std::atomic<std::int32_t> nextScanId_{0};
    std::atomic<std::uint64_t> allowedWithoutScan_{0};
    std::atomic<std::uint64_t> allowedAtTimeOut_{0};
    std::atomic<std::int64_t> clockOffset_{0};
    std::vector<std::thread> workers_;
    std::vector<std::thread> lowWorkers_;
    std::thread spareReader_;
    std::thread closeWriteReader_;
    std::thread watchdog_;
    std::thread mountWatcher_;
    std::atomic<bool> stopMountWatcher_{false};

    std::timed_mutex readLock_;  // held by the one free worker that waits on the group
    // Workers reading the group right after an answer; the one holding readLock_ leaves the events to them.
    int lingering_ = 0;                                       // guarded by lingerLock_
    std::chrono::steady_clock::time_point lingerDeadline_{};  // when the last to start should have read; ditto
    std::atomic<std::int64_t> linger_{100};                   // microseconds
    std::mutex lingerLock_;
    std::condition_variable lingerEnded_;
    std::mutex busyLock_;
    std::vector<std::chrono::steady_clock::time_point> busySince_;  // per normal worker, max() when free
    std::uint32_t freeWorkers_ = 0;
    std::condition_variable workersBusy_;

    std::mutex queueLock_;
    std::condition_variable queued_;
    std::deque<std::shared_ptr<Pending>> handOver_;
    std::atomic<std::size_t> handedOver_{0};       // handOver_'s size, read by the worker reading the group
    std::atomic<std::int64_t> screeningSince_{0};  // when the worker reading the group began its tests, 0 between
    std::deque<Request> requests_;
    std::set<std::pair<dev_t, ino_t>> queuedInodes_;

    std::mutex pendingLock_;
    std::set<std::shared_ptr<Pending>> pending_;
    std::atomic<bool> fireTimeouts_{false};

    std::mutex failedLock_;
    std::set<std::int32_t> failedScans_;

    std::mutex logLock_;
    std::chrono::steady_clock::time_point lastOverloadLog_[4]{};  // per Unjudged
};

}  // namespace Gzflt
