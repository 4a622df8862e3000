// The on-access filter's core over its event source (FanotifySource): features and options, callbacks, the
// readers and workers, the watchdog and the judging of each event. It stays whole because the readers, the workers
// and the watchdog share the pending events and their answer, whose rule (every permission event answered once, in
// time) is kept in one place.

#include "GzfltCore.h"

#include "FileSystemHelper/OpenObject.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"
#include "TimeHelper/Clock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Gzflt {

namespace {

constexpr const wchar_t* Component = L"gzfltum";
constexpr std::size_t RequestQueueLimit = 1024;
constexpr std::size_t HandOverPerWorker = 4;
// Events waiting for a worker, the hand-over queue's and the overflow's together. Each holds a descriptor of the
// service; past this, an open goes through at once rather than exhaust them.
constexpr std::size_t WaitingLimit = 1024;
// Scan ids marked as failed but not yet taken back by the road that ended their scan (a module that marks ids of
// no scan in progress must not grow the set for ever).
constexpr std::size_t FailedScansLimit = 4096;
// How long past its reading time a lingering worker keeps the group from the worker waiting on it.
constexpr std::chrono::milliseconds LingerMargin(10);

// The core the table's entries reach; one per loaded library.
std::atomic<GzfltCore*> theCore{nullptr};

std::chrono::milliseconds TimeoutSetting() {
    const char* setting = std::getenv("CORVANE_ON_ACCESS_TIMEOUT_MS");
    if (setting && *setting) {
        char* end = nullptr;
        const long long value = std::strtoll(setting, &end, 10);
        if (end && *end == '\0' && value > 0) return std::chrono::milliseconds(value);
    }
    return std::chrono::milliseconds(15000);
}

std::uint32_t NormalThreadCount() {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return static_cast<std::uint32_t>(std::min<long>(8, std::max<long>(2, online)));
}

std::string Narrow(const char16_t* text) { return StringHelper::ToNarrow(StringHelper::FromUtf16(text)); }

int DescriptorOf(const void* fileReference) {
    std::uint64_t words[2];
    std::memcpy(words, fileReference, sizeof(words));
    return static_cast<int>(words[0]);
}

const Event* EventOf(const void* fileReference) {
    std::uint64_t words[2];
    std::memcpy(words, fileReference, sizeof(words));
    return reinterpret_cast<const Event*>(static_cast<std::uintptr_t>(words[1]));
}

// The entries of the table: plain functions that reach the loaded core.
#define GZFLT_ENTRY(name, signature, call)                             \
    std::int32_t name signature {                                      \
        GzfltCore* core = theCore.load();                              \
        return core ? core->call : static_cast<std::int32_t>(-ENODEV); \
    }
GZFLT_ENTRY(EntryFreeBuffer, (void* buffer), FreeBuffer(buffer))
GZFLT_ENTRY(EntryInitFeature, (std::uint32_t feature), InitFeature(feature))
GZFLT_ENTRY(EntryUninitFeature, (std::uint32_t feature), UninitFeature(feature))
GZFLT_ENTRY(EntryStartFeature, (std::uint32_t feature), StartFeature(feature))
GZFLT_ENTRY(EntryStopFeature, (std::uint32_t feature), StopFeature(feature))
GZFLT_ENTRY(EntryGetOption, (std::uint32_t option, std::uint64_t* value), GetOption(option, value))
GZFLT_ENTRY(EntrySetOption, (std::uint32_t option, std::uint64_t value), SetOption(option, value))
GZFLT_ENTRY(EntrySetOptionData, (std::uint32_t option, const void* data, std::uint32_t length),
            SetOptionData(option, data, length))
GZFLT_ENTRY(EntrySetCallback, (std::uint32_t callback, void* function, void* context),
            SetCallback(callback, function, context))
GZFLT_ENTRY(EntryRemoveCallback, (std::uint32_t callback, void* function), RemoveCallback(callback, function))
GZFLT_ENTRY(EntryCreateSection, (const GzScanRequest* request, GzSectionInfo* section), CreateSection(request, section))
GZFLT_ENTRY(EntryQueryDosName, (const void* fileReference, char16_t** name), QueryDosName(fileReference, name))
GZFLT_ENTRY(EntryInvalidateCache, (const char16_t* path), InvalidateCache(path))
#undef GZFLT_ENTRY

}  // namespace

GzfltCore::GzfltCore(std::unique_ptr<EventSource> source)
    : source_(std::move(source)),
      timeout_(TimeoutSetting()),
      normalThreads_(NormalThreadCount()),
      ownProcess_(::getpid()) {
    table_.FreeBuffer = &EntryFreeBuffer;
    table_.InitFeature = &EntryInitFeature;
    table_.UninitFeature = &EntryUninitFeature;
    table_.StartFeature = &EntryStartFeature;
    table_.StopFeature = &EntryStopFeature;
    table_.GetOption = &EntryGetOption;
    table_.SetOption = &EntrySetOption;
    table_.SetOptionData = &EntrySetOptionData;
    table_.SetCallback = &EntrySetCallback;
    table_.RemoveCallback = &EntryRemoveCallback;
    table_.CreateSection = &EntryCreateSection;
    table_.QueryDosName = &EntryQueryDosName;
    table_.InvalidateCache = &EntryInvalidateCache;
    busySince_.assign(normalThreads_, std::chrono::steady_clock::time_point::max());
    theCore.store(this);
}

GzfltCore::~GzfltCore() {
    Shutdown();
    GzfltCore* self = this;
    theCore.compare_exchange_strong(self, nullptr);
}

void GzfltCore::Shutdown() {
    stopMountWatcher_ = true;
    if (mountWatcher_.joinable()) mountWatcher_.join();
    {
        std::lock_guard<std::mutex> guard(featureLock_);
        // 1. No new event.
        if (marked_) source_->Mark(false, true);
        marked_ = false;
    }
    // 2. The workers stop reading and finish their calls; the watchdog still answers meanwhile.
    stopping_ = true;
    queued_.notify_all();
    workersBusy_.notify_all();
    {
        // Taken, so the worker waiting on the group is either waiting already or still to look at stopping_.
        std::lock_guard<std::mutex> guard(lingerLock_);
    }
    lingerEnded_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    if (spareReader_.joinable()) spareReader_.join();
    if (closeWriteReader_.joinable()) closeWriteReader_.join();
    for (std::thread& worker : lowWorkers_) worker.join();
    lowWorkers_.clear();
    // Events read but never judged are let through.
    {
        std::lock_guard<std::mutex> guard(queueLock_);
        for (const auto& pending : handOver_) Answer(*pending, true);
        handOver_.clear();
        handedOver_ = 0;
    }
    {
        std::lock_guard<std::mutex> guard(pendingLock_);
        for (const auto& pending : pending_) Answer(*pending, true);
        pending_.clear();
    }
    {
        std::lock_guard<std::mutex> guard(queueLock_);
        for (Request& request : requests_)
            if (request.event.descriptor >= 0) ::close(request.event.descriptor);
        requests_.clear();
        queuedInodes_.clear();
    }
    // 3. Then the watchdog.
    stopWatchdog_ = true;
    if (watchdog_.joinable()) watchdog_.join();
    // 4. The group goes last: only now has every thread that writes answers ended.
    std::lock_guard<std::mutex> guard(featureLock_);
    if (groupOpen_) source_->Close();
    groupOpen_ = false;
    initialised_.clear();
    started_.clear();
    for (CallbackSlot* slot : {&scanObject_, &scanTimeout_, &fileClose_}) {
        std::unique_lock<std::mutex> lock(slot->lock);
        slot->function = nullptr;
        slot->idle.wait(lock, [slot] { return slot->running == 0; });
    }
}

// ---- Features -------------------------------------------------------------------------------------------------

std::int32_t GzfltCore::InitFeature(std::uint32_t feature) {
    if (feature != GZFLT_FEATURE_FILES && feature != GZFLT_FEATURE_ASYNC && feature != GZFLT_FEATURE_SETOPT)
        return -EINVAL;
    std::lock_guard<std::mutex> guard(featureLock_);
    if (initialised_.count(feature)) return 0;
    if (feature == GZFLT_FEATURE_FILES) {
        const std::int32_t status = source_->Open();
        if (status != 0) {
            CORVANE_LOG(Component, Logger::LevelError, L"couldn't make the fanotify group. error=" << status);
            return status;
        }
        groupOpen_ = true;
    }
    initialised_.insert(feature);
    return 0;
}

std::int32_t GzfltCore::UninitFeature(std::uint32_t feature) {
    std::lock_guard<std::mutex> guard(featureLock_);
    if (!initialised_.count(feature)) return -EINVAL;
    if (started_.count(feature)) return -EBUSY;
    initialised_.erase(feature);
    return 0;
}

std::int32_t GzfltCore::StartFeature(std::uint32_t feature) {
    std::lock_guard<std::mutex> guard(featureLock_);
    if (!initialised_.count(feature)) return -EINVAL;
    if (feature == GZFLT_FEATURE_FILES) {
        // The kernel refuses an open when it cannot make the event's descriptor: a spurious EPERM for the user.
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    }
    if (feature == GZFLT_FEATURE_FILES && !watchdog_.joinable()) {
        watchdog_ = std::thread(&GzfltCore::Watchdog, this);
        mountWatcher_ = std::thread(&GzfltCore::MountWatcher, this);
    }
    started_.insert(feature);
    return 0;
}

std::int32_t GzfltCore::StopFeature(std::uint32_t feature) {
    std::lock_guard<std::mutex> guard(featureLock_);
    if (!started_.count(feature)) return -EINVAL;
    if (feature == GZFLT_FEATURE_FILES && marked_) {
        source_->Mark(false, true);
        marked_ = false;
    }
    started_.erase(feature);
    return 0;
}

// ---- Options --------------------------------------------------------------------------------------------------

std::int32_t GzfltCore::GetOption(std::uint32_t option, std::uint64_t* value) {
    if (!value) return -EINVAL;
    if (option == GZFLT_OPTION_NORMAL_THREADS) {
        *value = normalThreads_;
        return 0;
    }
    if (option == GZFLT_OPTION_LOW_THREADS) {
        *value = lowThreads_;
        return 0;
    }
    return options_.Get(option, value);
}

std::int32_t GzfltCore::SetOption(std::uint32_t option, std::uint64_t value) {
    if (option == GZFLT_OPTION_SCAN_FAILED) {
        std::lock_guard<std::mutex> guard(failedLock_);
        failedScans_.insert(static_cast<std::int32_t>(value));
        // Ids grow with every scan: the smallest is the oldest.
        if (failedScans_.size() > FailedScansLimit) failedScans_.erase(failedScans_.begin());
    }
    if (option == GZFLT_OPTION_TRUST_PROCESS_GROUP) {
        if (value == 0 || value > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max()))
            return GZFLT_STATUS_INVALID_ARGUMENT;
        std::lock_guard<std::mutex> guard(trustedLock_);
        trusted_.insert(static_cast<pid_t>(value));
        anyTrusted_ = true;
        return 0;
    }
    const std::int32_t status = options_.Set(option, value);
    if (status != 0) return status;
    if (OptionStore::ClearsCache(option, value)) ClearCache();
    if (option == GZFLT_OPTION_SCAN_FILES || option == GZFLT_OPTION_SCAN_NETWORK_FILES) ApplyMarks();
    if (option == GZFLT_OPTION_START_REQUEST_THREADS && value == 1) StartWorkers();
    if (option == GZFLT_OPTION_START_WORKER_THREADS && value == 1) StartLowWorkers();
    return 0;
}

std::int32_t GzfltCore::SetOptionData(std::uint32_t option, const void* data, std::uint32_t length) {
    const std::int32_t status = options_.SetText(option, data, length);
    if (status == 0 && OptionStore::ClearsCache(option, 1)) ClearCache();
    return status;
}

bool GzfltCore::OwnOrTrusted(pid_t pid) {
    if (pid == ownProcess_) return true;
    if (!anyTrusted_.load()) return false;
    const pid_t group = ::getpgid(pid);
    if (group <= 0) return false;
    std::lock_guard<std::mutex> guard(trustedLock_);
    if (trusted_.count(group) == 0) return false;
    // Only while the leader runs as a child of this process: a group whose leader ended (its pid free for
    // another process) is forgotten, so it needs no removal.
    siginfo_t leader{};
    if (::waitid(P_PID, static_cast<id_t>(group), &leader, WEXITED | WNOHANG | WNOWAIT) == 0 && leader.si_pid == 0)
        return true;
    trusted_.erase(group);
    anyTrusted_ = !trusted_.empty();
    return false;
}

void GzfltCore::ClearCache() {
    cache_.Clear();
    source_->FlushIgnores();
}

void GzfltCore::ApplyMarks() {
    std::lock_guard<std::mutex> guard(featureLock_);
    if (!groupOpen_) return;
    if (marked_) source_->Mark(false, true);
    // A mark without a worker to answer its events would hold every open in the file system, the host's own too.
    marked_ = options_.Value(GZFLT_OPTION_SCAN_FILES) == 1 && !workers_.empty();
    if (marked_) source_->Mark(true, options_.Value(GZFLT_OPTION_SCAN_NETWORK_FILES) == 1);
}

// ---- Callbacks ------------------------------------------------------------------------------------------------

GzfltCore::CallbackSlot* GzfltCore::Slot(std::uint32_t callback) {
    switch (callback) {
        case GZFLT_CALLBACK_SCAN_OBJECT:
            return &scanObject_;
        case GZFLT_CALLBACK_SCAN_TIMEOUT:
            return &scanTimeout_;
        case GZFLT_CALLBACK_FILE_CLOSE:
            return &fileClose_;
        default:
            return nullptr;
    }
}

std::int32_t GzfltCore::SetCallback(std::uint32_t callback, void* function, void* context) {
    CallbackSlot* slot = Slot(callback);
    if (!slot || !function) return -EINVAL;
    std::lock_guard<std::mutex> guard(slot->lock);
    slot->function = function;
    slot->context = context;
    return 0;
}

std::int32_t GzfltCore::RemoveCallback(std::uint32_t callback, void* function) {
    CallbackSlot* slot = Slot(callback);
    if (!slot) return -EINVAL;
    std::unique_lock<std::mutex> lock(slot->lock);
    if (slot->function != function) return -ENOENT;
    slot->function = nullptr;
    slot->idle.wait(lock, [slot] { return slot->running == 0; });
    return 0;
}

bool GzfltCore::Enter(CallbackSlot& slot, void** function, void** context) {
    std::lock_guard<std::mutex> guard(slot.lock);
    if (!slot.function) return false;
    ++slot.running;
    *function = slot.function;
    *context = slot.context;
    return true;
}

void GzfltCore::Leave(CallbackSlot& slot) {
    std::lock_guard<std::mutex> guard(slot.lock);
    if (--slot.running == 0) slot.idle.notify_all();
}

std::int32_t GzfltCore::CallScanObject(const GzScanRequest& request, std::uint32_t threadId, bool low) {
    void* function = nullptr;
    void* context = nullptr;
    if (!Enter(scanObject_, &function, &context)) return GZFLT_VERDICT_NONE;
    const std::int32_t verdict =
        reinterpret_cast<GzScanObjectCallback>(function)(&request, threadId, low ? 1 : 0, context);
    Leave(scanObject_);
    return verdict;
}

void GzfltCore::CallFileClose(std::int32_t scanId) {
    void* function = nullptr;
    void* context = nullptr;
    if (!Enter(fileClose_, &function, &context)) return;
    const GzFileCloseInfo info{scanId};
    reinterpret_cast<GzFileCloseCallback>(function)(&info, context);
    Leave(fileClose_);
}

void GzfltCore::CallScanTimeout(const Event& event) {
    void* function = nullptr;
    void* context = nullptr;
    if (!Enter(scanTimeout_, &function, &context)) return;
    const std::u16string name = StringHelper::ToUtf16(StringHelper::ToWide(source_->NtPath(event)));
    std::vector<std::uint8_t> record(sizeof(GzScanTimeoutInfo) + (name.size() + 1) * sizeof(char16_t), 0);
    GzScanTimeoutInfo info{};
    info.ScanTimeout = 1;
    info.FileNameLength = static_cast<std::uint32_t>((name.size() + 1) * sizeof(char16_t));
    info.FileNameOffset = sizeof(GzScanTimeoutInfo);
    std::memcpy(record.data(), &info, sizeof(info));
    std::memcpy(record.data() + sizeof(info), name.data(), name.size() * sizeof(char16_t));
    reinterpret_cast<GzScanTimeoutCallback>(function)(reinterpret_cast<const GzScanTimeoutInfo*>(record.data()),
                                                      context);
    Leave(scanTimeout_);
}

// ---- Entries on a request -------------------------------------------------------------------------------------

std::int32_t GzfltCore::CreateSection(const GzScanRequest* request, GzSectionInfo* section) {
    if (!request || !section) return -EINVAL;
    const int descriptor = DescriptorOf(request->FileReference);
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) return -EBADF;
    const int duplicate = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) return -errno;
    section->Status = 0;
    section->SectionHandle = static_cast<std::uint64_t>(duplicate);
    section->Length = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(status.st_size), std::numeric_limits<std::uint32_t>::max()));
    return 0;
}

std::int32_t GzfltCore::QueryDosName(const void* fileReference, char16_t** name) {
    if (!fileReference || !name) return -EINVAL;
    const Event* event = EventOf(fileReference);
    if (!event) return -EINVAL;
    const std::string path = source_->DosName(*event);
    // A file on a mount outside the service's namespace is judged through its descriptor; it has no name.
    if (path.empty() || path[0] != '/') return -ENOENT;
    const std::u16string text = StringHelper::ToUtf16(StringHelper::ToWide(path));
    auto* buffer = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
    if (!buffer) return -ENOMEM;
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    *name = buffer;
    return 0;
}

std::int32_t GzfltCore::FreeBuffer(void* buffer) {
    std::free(buffer);
    return 0;
}

std::int32_t GzfltCore::InvalidateCache(const char16_t* path) {
    if (!path) return -EINVAL;
    // A detected file's path, in a folder a user may change: the object is reached without a link on the way, so
    // the verdicts forgotten are that file's and no other's.
    const FileSystemHelper::Descriptor file = FileSystemHelper::OpenWithoutLinks(Narrow(path), O_PATH);
    struct stat status {};
    if (!file.Valid() || ::fstat(file.Get(), &status) != 0) return -errno;
    cache_.Erase(status.st_dev, status.st_ino);
    source_->RemoveIgnore(file.Get());
    return 0;
}

// ---- Threads --------------------------------------------------------------------------------------------------

void GzfltCore::StartWorkers() {
    {
        std::lock_guard<std::mutex> guard(featureLock_);
        if (!workers_.empty() || !groupOpen_) return;
        {
            std::lock_guard<std::mutex> busy(busyLock_);
            freeWorkers_ = normalThreads_;
        }
        for (std::uint32_t id = 0; id < normalThreads_; ++id) workers_.emplace_back(&GzfltCore::Worker, this, id);
        spareReader_ = std::thread(&GzfltCore::SpareReader, this);
        closeWriteReader_ = std::thread(&GzfltCore::CloseWriteReader, this);
    }
    // Scanning switched on before the workers existed is marked now.
    ApplyMarks();
}

void GzfltCore::StartLowWorkers() {
    std::lock_guard<std::mutex> guard(featureLock_);
    if (!lowWorkers_.empty()) return;
    for (std::uint32_t k = 0; k < lowThreads_; ++k)
        lowWorkers_.emplace_back(&GzfltCore::LowWorker, this, normalThreads_ + k);
}

void GzfltCore::Worker(std::uint32_t id) {
    std::shared_ptr<Pending> next;  // read by this worker right after its last answer, not screened yet
    while (!stopping_) {
        std::shared_ptr<Pending> pending = std::move(next);
        next.reset();
        if (!pending) {
            std::lock_guard<std::mutex> guard(queueLock_);
            if (!handOver_.empty()) {
                pending = handOver_.front();
                handOver_.pop_front();
                handedOver_ = handOver_.size();
            }
        }
        if (!pending) pending = ReadUntilAScanIsNeeded();
        if (!pending) continue;
        bool allBusy = false;
        {
            std::lock_guard<std::mutex> guard(busyLock_);
            busySince_[id] = TimeHelper::Clock::System()->Steady();
            allBusy = --freeWorkers_ == 0;
        }
        // Only the last free worker going busy concerns the spare reader.
        if (allBusy) workersBusy_.notify_all();
        Handle(pending, id);
        {
            std::lock_guard<std::mutex> guard(busyLock_);
            busySince_[id] = std::chrono::steady_clock::time_point::max();
            ++freeWorkers_;
        }
        next = ReadRightAfterAnswer();
    }
}

std::shared_ptr<GzfltCore::Pending> GzfltCore::Take(const Event& event) {
    auto pending = std::make_shared<Pending>();
    pending->event = event;
    pending->since = TimeHelper::Clock::System()->Steady();
    std::lock_guard<std::mutex> guard(pendingLock_);
    pending_.insert(pending);
    return pending;
}

void GzfltCore::StartLingering() {
    std::lock_guard<std::mutex> guard(lingerLock_);
    ++lingering_;
    lingerDeadline_ = std::max(lingerDeadline_, TimeHelper::Clock::System()->Steady() +
                                                    std::chrono::microseconds(linger_.load()) + LingerMargin);
}

std::shared_ptr<GzfltCore::Pending> GzfltCore::ReadRightAfterAnswer() {
    // An opener that has its answer usually opens its next file at once. The worker that judged the last one reads
    // it without going to sleep: it is still on its processor, whose caches hold the engine's state from that
    // scan, and the opener's wait has no sleeping worker's wake-up in it. Spread over the workers, one opener's
    // scans each met caches that other scans had filled meanwhile. Handle counted this worker in lingering_.
    const auto linger = std::chrono::microseconds(linger_.load());
    const auto until = TimeHelper::Clock::System()->Steady() + linger;
    std::shared_ptr<Pending> pending;
    while (!stopping_ && handedOver_ == 0) {
        Event event;
        if (source_->Read(&event, 0) > 0) {
            pending = Take(event);
            break;
        }
        if (TimeHelper::Clock::System()->Steady() >= until) break;
    }
    {
        std::lock_guard<std::mutex> guard(lingerLock_);
        --lingering_;
    }
    lingerEnded_.notify_all();
    return pending;
}

std::shared_ptr<GzfltCore::Pending> GzfltCore::ReadUntilAScanIsNeeded() {
    // One free worker at a time waits on the group, so an event wakes one thread, not all of them. It keeps the
    // group while the events it reads are answered without a module call (the creator's open of a new file, a
    // cached verdict): handing the group to the next worker after every event would cost each of those opens a
    // second thread's wake-up.
    std::unique_lock<std::timed_mutex> reader(readLock_, std::chrono::milliseconds(100));
    if (!reader.owns_lock()) return nullptr;
    while (!stopping_ && handedOver_ == 0) {
        if (!source_->Ready(100)) return nullptr;
        Event event;
        {
            // While a worker that has just answered reads the group, the event is most likely its opener's next: it
            // is left to that worker. The look and the read are one step under the lock a worker takes to start
            // lingering, so no opener's next event is read here once its worker started (that event comes after
            // the answer, which comes after the start). Past the time the lingering worker should have read, the
            // events are read here all the same: a worker held up on its way (in a module call that opens a
            // watched file and waits on its answer) must not keep the group unread.
            std::unique_lock<std::mutex> lock(lingerLock_);
            if (lingering_ != 0 && TimeHelper::Clock::System()->Steady() < lingerDeadline_) {
                lingerEnded_.wait_until(lock, lingerDeadline_, [this] { return lingering_ == 0 || stopping_; });
                continue;
            }
            if (source_->Read(&event, 0) <= 0) continue;  // another reader took it
        }
        auto pending = Take(event);
        // Should the file system hang a test here, the watchdog answers this event and the spare reader takes over
        // the group.
        screeningSince_ = pending->since.time_since_epoch().count();
        const bool answered = Screen(*pending);
        screeningSince_ = 0;
        if (!answered) return pending;  // the group goes to the next free worker as this one returns to scan
        Forget(pending);
    }
    return nullptr;
}

void GzfltCore::SpareReader() {
    // Whenever no worker is free to read the group, this thread reads it, and never stops while that lasts: the
    // service's own opens (a worker's module call waiting on a signature file or the engine's temporary files)
    // must be answered at once whatever the other events do.
    while (!stopping_) {
        {
            std::unique_lock<std::mutex> lock(busyLock_);
            workersBusy_.wait_for(lock, std::chrono::milliseconds(50),
                                  [this] { return freeWorkers_ == 0 || stopping_; });
            if ((freeWorkers_ != 0 && !ReaderStuck()) || stopping_) continue;
        }
        Event event;
        if (source_->Read(&event, 50) <= 0) continue;
        auto pending = std::make_shared<Pending>();
        pending->event = event;
        pending->since = TimeHelper::Clock::System()->Steady();
        if (OwnOrTrusted(event.pid)) {
            Answer(*pending, true);
            continue;
        }
        bool overdue = false;
        {
            std::lock_guard<std::mutex> guard(busyLock_);
            const auto oldest = *std::min_element(busySince_.begin(), busySince_.end());
            overdue = freeWorkers_ == 0 && TimeHelper::Clock::System()->Steady() - oldest > timeout_;
        }
        if (overdue) {
            ++allowedWithoutScan_;
            Answer(*pending, true);
            Overload(Unjudged::NoFreeWorker);
            continue;
        }
        // In the watchdog's care before anyone else can see it.
        {
            std::lock_guard<std::mutex> guard(pendingLock_);
            pending_.insert(pending);
        }
        bool tooMany = false;
        bool full = false;
        {
            std::lock_guard<std::mutex> guard(queueLock_);
            if (handOver_.size() >= WaitingLimit) {
                tooMany = true;
            } else {
                handOver_.push_back(pending);
                handedOver_ = handOver_.size();
                full = handOver_.size() > HandOverPerWorker * normalThreads_;
            }
        }
        if (tooMany) {
            ++allowedWithoutScan_;
            Answer(*pending, true);
            Forget(pending);
            Overload(Unjudged::TooManyWaiting);
        } else if (full) {
            // Nothing is allowed yet: the event waits for a worker or its time-out.
            Overload(Unjudged::QueueFull);
        }
    }
}

void GzfltCore::CloseWriteReader() {
    // No one waits for a close-write: its bookkeeping yields to the threads that answer waiting opens.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
    while (!stopping_) {
        Event event;
        if (source_->ReadCloseWrite(&event, 100) > 0) HandleCloseWrite(event);
    }
}

bool GzfltCore::ReaderStuck() const {
    const std::int64_t since = screeningSince_;
    return since != 0 &&
           TimeHelper::Clock::System()->Steady().time_since_epoch().count() - since >
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::milliseconds(100)).count();
}

void GzfltCore::Overload(Unjudged what) {
    std::lock_guard<std::mutex> guard(logLock_);
    const auto now = TimeHelper::Clock::System()->Steady();
    auto& last = lastOverloadLog_[static_cast<int>(what)];
    if (now - last < std::chrono::seconds(1)) return;
    last = now;
    switch (what) {
        case Unjudged::TimedOut:
            CORVANE_LOG(Component, Logger::LevelWarning,
                        L"verdict timed out, open allowed. count=" << allowedAtTimeOut_.load());
            break;
        case Unjudged::NoFreeWorker:
            CORVANE_LOG(Component, Logger::LevelWarning,
                        L"allowed without scan: no free worker. count=" << allowedWithoutScan_.load());
            break;
        case Unjudged::TooManyWaiting:
            CORVANE_LOG(Component, Logger::LevelWarning,
                        L"allowed without scan: too many opens waiting. count=" << allowedWithoutScan_.load());
            break;
        case Unjudged::QueueFull:
            CORVANE_LOG(
                Component, Logger::LevelWarning,
                L"hand-over queue full: opens wait for a worker or their time-out. waiting=" << handedOver_.load());
            break;
    }
}

void GzfltCore::ForgetFailedScan(std::int32_t scanId) {
    std::lock_guard<std::mutex> guard(failedLock_);
    failedScans_.erase(scanId);
}

std::size_t GzfltCore::FailedScansForTesting() {
    std::lock_guard<std::mutex> guard(failedLock_);
    return failedScans_.size();
}

std::size_t GzfltCore::WaitingForTesting() {
    std::lock_guard<std::mutex> guard(pendingLock_);
    return pending_.size();
}

void GzfltCore::LowWorker(std::uint32_t id) {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
    while (!stopping_) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(queueLock_);
            queued_.wait_for(lock, std::chrono::milliseconds(100), [this] { return !requests_.empty() || stopping_; });
            if (requests_.empty()) continue;
            request = requests_.front();
            requests_.pop_front();
            if (request.reason == GZFLT_REASON_CLOSE_WRITE) {
                struct stat status {};
                if (::fstat(request.event.descriptor, &status) == 0)
                    queuedInodes_.erase({status.st_dev, status.st_ino});
            }
        }
        GzScanRequest scan{};
        if (request.reason == GZFLT_REASON_BOOT_SECTOR) {
            FillRequest(&scan, GZFLT_REASON_BOOT_SECTOR, nullptr, nullptr);
            const std::u16string device = StringHelper::ToUtf16(StringHelper::ToWide(request.device));
            std::memcpy(scan.DeviceName, device.data(),
                        std::min<std::size_t>(device.size(), sizeof(scan.DeviceName) / 2 - 1) * sizeof(char16_t));
            CallScanObject(scan, id, true);
            ForgetFailedScan(scan.ScanId);
            continue;
        }
        struct stat status {};
        if (::fstat(request.event.descriptor, &status) == 0) {
            FillRequest(&scan, GZFLT_REASON_CLOSE_WRITE, &request.event, &status);
            CallScanObject(scan, id, true);
            // Nothing of a close-write scan is cached: a failure mark has nothing to keep from it.
            ForgetFailedScan(scan.ScanId);
        }
        ::close(request.event.descriptor);
    }
}

void GzfltCore::Watchdog() {
    while (!stopWatchdog_) {
        TimeHelper::Clock::System()->Sleep(std::chrono::milliseconds(20));
        const bool fire = fireTimeouts_.exchange(false);
        const auto now = TimeHelper::Clock::System()->Steady();
        std::vector<std::shared_ptr<Pending>> overdue;
        {
            std::lock_guard<std::mutex> guard(pendingLock_);
            for (const auto& pending : pending_)
                if (fire || now - pending->since >= timeout_) overdue.push_back(pending);
        }
        bool answered = false;
        for (const auto& pending : overdue) {
            // The report and the answer are one step against the worker's: a refusal the worker computes meanwhile
            // reaches the module's file-close callback only after the module learnt of the time-out.
            std::lock_guard<std::mutex> guard(pending->verdictLock);
            if (!Answer(*pending, true)) continue;
            answered = true;
            ++allowedAtTimeOut_;
            Overload(Unjudged::TimedOut);
            // Only a scan in progress has a late verdict for the module to recognise; an event that waited in the
            // queue never reached it.
            if (pending->inModule) CallScanTimeout(pending->event);
        }
        if (answered) RemoveAnswered();
    }
}

void GzfltCore::RemoveAnswered() {
    std::vector<std::shared_ptr<Pending>> gone;
    {
        std::lock_guard<std::mutex> guard(queueLock_);
        for (auto it = handOver_.begin(); it != handOver_.end();) {
            if ((*it)->answered) {
                gone.push_back(std::move(*it));
                it = handOver_.erase(it);
            } else {
                ++it;
            }
        }
        handedOver_ = handOver_.size();
    }
    std::lock_guard<std::mutex> guard(pendingLock_);
    for (const auto& pending : gone) pending_.erase(pending);
}

void GzfltCore::MountWatcher() {
    // The kernel flags the mount table with POLLPRI when a mount comes or goes; a table named by a setting (and
    // the injector's) is looked at every second instead.
    const int table = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    auto lastLook = TimeHelper::Clock::System()->Steady();
    while (!stopMountWatcher_) {
        bool changed = false;
        if (table >= 0) {
            pollfd poll{table, POLLPRI, 0};
            changed = ::poll(&poll, 1, 100) > 0 && (poll.revents & (POLLPRI | POLLERR));
        } else {
            TimeHelper::Clock::System()->Sleep(std::chrono::milliseconds(100));
        }
        const auto now = TimeHelper::Clock::System()->Steady();
        if (!changed && now - lastLook < std::chrono::seconds(1)) continue;
        lastLook = now;
        if (changed) ::lseek(table, 0, SEEK_SET);
        for (const std::string& device : source_->MarkNewMounts()) {
            CORVANE_LOG(Component, Logger::LevelInfo,
                        L"new disk mounted, boot sector queued. device=" << StringHelper::ToWide(device));
            QueueBootSector(device);
        }
    }
    if (table >= 0) ::close(table);
}

bool GzfltCore::QueueBootSector(const std::string& device) {
    std::lock_guard<std::mutex> guard(queueLock_);
    if (requests_.size() >= RequestQueueLimit) return false;
    Request request;
    request.reason = GZFLT_REASON_BOOT_SECTOR;
    request.device = device;
    requests_.push_back(request);
    queued_.notify_one();
    return true;
}

void GzfltCore::FireTimeouts() { fireTimeouts_ = true; }

// ---- Judging --------------------------------------------------------------------------------------------------

bool GzfltCore::Answer(Pending& pending, bool allow) {
    // Every event is answered once: a verdict that comes after the watchdog's is dropped.
    if (pending.answered.exchange(true)) return false;
    source_->Answer(pending.event, allow);
    return true;
}

void GzfltCore::Forget(const std::shared_ptr<Pending>& pending) {
    std::lock_guard<std::mutex> guard(pendingLock_);
    pending_.erase(pending);
}

GzfltCore::Pending::~Pending() {
    if (event.descriptor >= 0) ::close(event.descriptor);
}

bool GzfltCore::PassesUnscanned(const Event& event, const struct stat& status, bool* regular) {
    *regular = S_ISREG(status.st_mode);
    // An empty file has no content to judge: the usual first open of a file, by its creator.
    if (OwnOrTrusted(event.pid) || !*regular || status.st_size == 0) return true;
    const std::uint64_t limit = options_.Value(GZFLT_OPTION_MAX_FILE_SIZE);
    if (limit != 0 && static_cast<std::uint64_t>(status.st_size) > limit) return true;
    return options_.HasExcludedPrograms() && options_.ExcludedProgram(source_->Program(event.pid));
}

void GzfltCore::FillRequest(GzScanRequest* request, std::uint32_t reason, const Event* event,
                            const struct stat* status) {
    std::memset(request, 0, sizeof(*request));
    request->ScanReason = reason;
    request->ScanId = nextScanId_.fetch_add(1) + 1;
    if (!event || !status) return;
    request->FileSize = status->st_size;
    request->VolumeSerialNumber = static_cast<std::uint32_t>(status->st_dev);
    request->FileIndexLow = static_cast<std::uint32_t>(status->st_ino);
    request->FileIndexHigh = static_cast<std::uint32_t>(static_cast<std::uint64_t>(status->st_ino) >> 32);
    request->FileReference[0] = static_cast<std::uint64_t>(event->descriptor);
    request->FileReference[1] = reinterpret_cast<std::uintptr_t>(event);
    // Its name is the opener's in a namespace of its own: the module must not act on it.
    if (source_->OtherNamespace(*event)) request->ScanAttributes |= GZFLT_SCAN_ATTRIBUTE_OTHER_NAMESPACE;
}

bool GzfltCore::Screen(Pending& pending) {
    pending.screened = true;
    Event& event = pending.event;
    bool regular = false;
    if (::fstat(event.descriptor, &pending.status) != 0) {
        Answer(pending, true);
        return true;
    }
    if (!event.network) event.network = source_->NetworkDevice(pending.status.st_dev);
    if (PassesUnscanned(event, pending.status, &regular)) {
        Answer(pending, true);
        return true;
    }
    if (const std::int32_t cached = cache_.Find(pending.status)) {
        Answer(pending, cached != GZFLT_VERDICT_DENY);
        return true;
    }
    if (options_.HasExclusions(event.network) && Excluded(event)) {
        Answer(pending, true);
        return true;
    }
    return false;
}

bool GzfltCore::Excluded(const Event& event) {
    const std::string name = source_->DosName(event);
    if (name.empty()) return false;
    if (options_.ExcludedExtension(name, event.network)) return true;
    // A name from another mount namespace is the opener's own choice: a folder bound there at an excluded path
    // excludes nothing.
    return options_.ExcludedPath(name) && !source_->OtherNamespace(event);
}

void GzfltCore::Handle(const std::shared_ptr<Pending>& pending, std::uint32_t id) {
    const Event& event = pending->event;
    // An event the watchdog answered while it waited is done: scanning it would only hold a worker. The events the
    // spare reader handed over have not been screened yet.
    if (pending->answered || (!pending->screened && Screen(*pending))) {
        StartLingering();
        Forget(pending);
        return;
    }
    const struct stat& status = pending->status;

    GzScanRequest request;
    FillRequest(&request, GZFLT_REASON_OPEN, &event, &status);
    {
        std::lock_guard<std::mutex> guard(pending->verdictLock);
        if (pending->answered) {
            StartLingering();
            Forget(pending);
            return;
        }
        pending->inModule = true;
    }
    // The system's wall clock, never a test's: the cache compares the scan's start with the change times the kernel
    // stamps on the files.
    const std::chrono::nanoseconds sinceEpoch = TimeHelper::Clock::System()->Now().time_since_epoch();
    const std::chrono::seconds wholeSeconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    struct timespec start {};
    start.tv_sec = static_cast<time_t>(wholeSeconds.count()) + clockOffset_;
    start.tv_nsec = static_cast<long>((sinceEpoch - wholeSeconds).count());
    const std::int32_t verdict = CallScanObject(request, id, false);
    bool failed = false;
    {
        std::lock_guard<std::mutex> guard(failedLock_);
        failed = failedScans_.erase(request.ScanId) != 0;
    }
    // The verdict is kept before the answer, so the opener's next open already finds it.
    if (!failed && (verdict == GZFLT_VERDICT_ALLOW || verdict == GZFLT_VERDICT_DENY) &&
        cache_.Insert(status, verdict, start) && verdict == GZFLT_VERDICT_ALLOW && source_->KernelCache()) {
        // A full mark table empties the kernel's cache; the library's own keeps working.
        if (!source_->Ignore(event.descriptor)) {
            source_->FlushIgnores();
        } else if (ChangedSince(event.descriptor, status)) {
            // A write during the scan came before the mark, so it cleared nothing: the kernel would go on letting
            // through content no one judged. (The library's own entry already misses: its key is the old one.)
            source_->RemoveIgnore(event.descriptor);
            cache_.Erase(status.st_dev, status.st_ino);
        }
    }
    // The worker starts lingering before the answer: the opener's next open may come before this worker reads the
    // group again, and the worker waiting on the group must leave it alone. A refused open's callback comes before
    // that, since the module may open files in it, which the worker waiting on the group answers.
    if (verdict == GZFLT_VERDICT_DENY) {
        {
            std::lock_guard<std::mutex> guard(pending->verdictLock);
            Answer(*pending, false);
        }
        Forget(pending);
        // Every refusal ends with the file-close callback, also one the watchdog's time-out overtook (the open
        // went through, no handle of it will ever be refused): the module keeps a detection until then.
        CallFileClose(request.ScanId);
        StartLingering();
        return;
    }
    StartLingering();
    Answer(*pending, true);
    Forget(pending);
}

bool GzfltCore::ChangedSince(int descriptor, const struct stat& before) {
    struct stat now {};
    if (::fstat(descriptor, &now) != 0) return true;
    return now.st_size != before.st_size || now.st_mtim.tv_sec != before.st_mtim.tv_sec ||
           now.st_mtim.tv_nsec != before.st_mtim.tv_nsec || now.st_ctim.tv_sec != before.st_ctim.tv_sec ||
           now.st_ctim.tv_nsec != before.st_ctim.tv_nsec;
}

void GzfltCore::HandleCloseWrite(Event event) {
    struct stat status {};
    bool regular = false;
    if (::fstat(event.descriptor, &status) != 0) {
        ::close(event.descriptor);
        return;
    }
    if (!event.network) event.network = source_->NetworkDevice(status.st_dev);
    // Its content may have changed.
    cache_.Erase(status.st_dev, status.st_ino);
    source_->RemoveIgnore(event.descriptor);
    // The name is read only when an exclusion list could apply.
    if (PassesUnscanned(event, status, &regular) || (options_.HasExclusions(event.network) && Excluded(event))) {
        ::close(event.descriptor);
        return;
    }
    std::lock_guard<std::mutex> guard(queueLock_);
    if (queuedInodes_.count({status.st_dev, status.st_ino})) {
        ::close(event.descriptor);
        return;
    }
    if (requests_.size() >= RequestQueueLimit) {
        CORVANE_LOG(Component, Logger::LevelWarning,
                    L"close-write request dropped, queue full: the file is scanned at its next open");
        ::close(event.descriptor);
        return;
    }
    queuedInodes_.insert({status.st_dev, status.st_ino});
    Request request;
    request.reason = GZFLT_REASON_CLOSE_WRITE;
    request.event = event;
    requests_.push_back(request);
    // A worker busy with an earlier request takes this one after it: waking more workers than requests wait
    // costs each write a wake-up.
    if (requests_.size() <= lowThreads_) queued_.notify_one();
}

}  // namespace Gzflt
