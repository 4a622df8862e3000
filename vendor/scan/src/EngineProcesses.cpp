#include "EngineProcesses.h"

#include "Channel.h"
#include "EngineLog.h"
#include "EngineState.h"
#include "ScanSession.h"
#include "TimeHelper/Clock.h"
#include "VendorSdk/Minifilter.h"
#include "VendorSdk/ThreatScanner.h"

#include <boost/filesystem/path.hpp>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

extern char** environ;

namespace ScanEngine {

namespace {

constexpr const char* HostProgramName = "scanhost";
// How long the host may take to fork a worker, and to end once its socket is closed.
constexpr int SpawnMilliseconds = 10000;
// How long a scan waits for its worker at a time before it passes on a stop request and looks at the answer bound.
constexpr int AnswerSliceMilliseconds = 20;
constexpr int EndMilliseconds = 5000;
// A host that could not be started again is tried again after this long.
constexpr std::chrono::seconds RestartPause{5};

// Why a host could not be started, in the words a user is told after "the scan engine could not be started
// again: ".
std::string StartFailureWords(std::int32_t result) {
    switch (result) {
        case THREAT_SCANNER_LOADING_ENGINE:
            return "its definitions could not be loaded";
        case THREAT_SCANNER_NO_MEMORY:
        case THREAT_SCANNER_ALLOCATING_ENGINE:
            return "there is not enough memory for its definitions";
        case THREAT_SCANNER_TMP_PATH:
            return "its temporary folder cannot be used";
        default:
            return "its program could not be started";
    }
}

// The host program lies beside the library itself (the real file, whatever link the library was loaded through).
std::string HostProgram() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&HostProgram), &info) == 0 || !info.dli_fname) return std::string();
    char resolved[PATH_MAX];
    if (!::realpath(info.dli_fname, resolved)) return std::string();
    return (boost::filesystem::path(resolved).parent_path() / HostProgramName).string();
}

std::size_t Setting(const char* name, std::size_t fallback, std::size_t low, std::size_t high) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end || value < low || value > high) {
        EngineLog::Get().Write(EngineLog::Warning,
                               std::string("ignored an invalid setting. name=") + name + ". value=" + text);
        return fallback;
    }
    return static_cast<std::size_t>(value);
}

// The hardware threads of the machine, and never fewer than the service may run on. A caller that scans on one
// thread per hardware thread (the scanner does) keeps a worker for each of them even where the service is held to
// fewer cores: while one worker's answer waits for its thread to wake, another worker uses the core.
std::size_t Cores() {
    std::size_t cores = 1;
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0) cores = static_cast<std::size_t>(online);
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        cores = std::max(cores, static_cast<std::size_t>(CPU_COUNT(&set)));
    return cores;
}

// Whether the peer of an idle socket is gone (or sent what nobody asked for).
bool HungUp(int socket) {
    pollfd probe{socket, POLLIN, 0};
    return ::poll(&probe, 1, 0) != 0;
}

// Counts the forks of this process in each child: processes made before a fork belong to the parent. Cheaper
// than asking for the pid at every scan.
std::atomic<unsigned> forks{0};

unsigned ForkGeneration() {
    static const bool registered = ::pthread_atfork(nullptr, nullptr, [] { ++forks; }) == 0;
    (void)registered;
    return forks.load(std::memory_order_relaxed);
}

// The scan that holds a worker on this thread: a scan started from inside a scan's callback must not wait for a
// worker that its own caller holds.
thread_local int leasesHeld = 0;

}  // namespace

TrustedProcesses& TrustedProcesses::Get() {
    static TrustedProcesses trusted;
    return trusted;
}

void TrustedProcesses::Add(pid_t host) {
    std::lock_guard<std::mutex> lock(mutex_);
    pids_.push_back(host);
    if (minifilter_) minifilter_->SetOption(GZFLT_OPTION_TRUST_PROCESS_GROUP, static_cast<std::uint64_t>(host));
}

void TrustedProcesses::Remove(pid_t host) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = std::find(pids_.begin(), pids_.end(), host);
    if (found != pids_.end()) pids_.erase(found);
}

void TrustedProcesses::Minifilter(_GZFLT_FUNCTIONS* functions) {
    std::lock_guard<std::mutex> lock(mutex_);
    minifilter_ = functions;
    if (minifilter_)
        for (const pid_t host : pids_)
            minifilter_->SetOption(GZFLT_OPTION_TRUST_PROCESS_GROUP, static_cast<std::uint64_t>(host));
}

struct EngineProcesses::Worker {
    UniqueFd socket;
    pid_t pid = 0;
    std::atomic<std::uint32_t>* stop = nullptr;
    std::uint64_t generation = 0;

    ~Worker() {
        if (stop) ::munmap(stop, sizeof(*stop));
    }
};

// ---- Leases -------------------------------------------------------------------------------------------------------

EngineProcesses::Lease::Lease(EngineProcesses* owner, std::unique_ptr<Worker> worker)
    : owner_(owner), worker_(std::move(worker)) {
    ++leasesHeld;
}

EngineProcesses::Lease::Lease(Lease&& other) noexcept : owner_(other.owner_), worker_(std::move(other.worker_)) {}

EngineProcesses::Lease::~Lease() { Release(); }

void EngineProcesses::Lease::Release() {
    if (!worker_) return;
    --leasesHeld;
    owner_->Return(std::move(worker_), false);
}

int EngineProcesses::Lease::Socket() const { return worker_->socket.Get(); }

pid_t EngineProcesses::Lease::Pid() const { return worker_->pid; }

std::uint64_t EngineProcesses::Lease::Generation() const { return worker_ ? worker_->generation : 0; }

void EngineProcesses::Lease::SetStop(bool stopped) const {
    worker_->stop->store(stopped ? 1 : 0, std::memory_order_relaxed);
}

bool EngineProcesses::Lease::Lose() {
    if (!worker_) return false;
    --leasesHeld;
    return owner_->Return(std::move(worker_), true);
}

// ---- The host ---------------------------------------------------------------------------------------------------

EngineProcesses::EngineProcesses(std::string definitionsFolder, std::string extractionFolder)
    : definitionsFolder_(std::move(definitionsFolder)),
      extractionFolder_(std::move(extractionFolder)),
      forkGeneration_(ForkGeneration()) {
    limit_ = Setting("CORVANE_ENGINE_WORKERS", Cores(), 1, 1024);
    answerBound_ = std::chrono::milliseconds(
        Setting("CORVANE_ENGINE_WORKER_TIMEOUT_MS", static_cast<std::size_t>(answerBound_.count()), 10, 3600000));
    stopBound_ = std::chrono::milliseconds(
        Setting("CORVANE_ENGINE_STOP_BOUND_MS", static_cast<std::size_t>(stopBound_.count()), 10, 3600000));
}

std::int32_t EngineProcesses::Start(const std::string& definitionsFolder, const std::string& extractionFolder,
                                    std::unique_ptr<EngineProcesses>& processes) {
    std::unique_ptr<EngineProcesses> started(new EngineProcesses(definitionsFolder, extractionFolder));
    const std::int32_t result =
        StartHost(definitionsFolder, extractionFolder, started->host_, started->signatureCount_, started->releaseTime_);
    if (result != THREAT_SCANNER_SUCCESS) return result;
    started->wake_.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!started->wake_.Valid()) return THREAT_SCANNER_COULD_NOT_INITIALIZE;
    EngineProcesses* const watched = started.get();
    started->watcher_ = std::thread([watched] { watched->Watch(); });
    processes = std::move(started);
    return result;
}

std::int32_t EngineProcesses::StartHost(const std::string& definitionsFolder, const std::string& extractionFolder,
                                        Host& host, std::uint32_t& signatures, std::uint32_t& releaseTime) {
    const std::string program = HostProgram();
    int pair[2];
    if (program.empty() || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        return THREAT_SCANNER_COULD_NOT_INITIALIZE;
    UniqueFd mine(pair[0]);
    UniqueFd theirs(pair[1]);
    // The host finds its socket at 3; a descriptor already there would keep its close-on-exec mark.
    if (theirs.Get() == 3) theirs = UniqueFd(::fcntl(theirs.Get(), F_DUPFD_CLOEXEC, 4));

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_adddup2(&actions, theirs.Get(), 3);
    // Whatever this process ignores or blocks (a child's end, broken pipes) is not the host's business.
    sigset_t all;
    sigset_t none;
    ::sigfillset(&all);
    ::sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    // A process group of its own, which its workers join: the minifilter knows the engine's processes by it.
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    char name[] = "scanhost";
    char* arguments[] = {name, nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    theirs.Reset();
    if (spawned != 0) {
        EngineLog::Get().Write(EngineLog::Error, "the engine host could not be started. path=" + program +
                                                     ". error: " + std::to_string(spawned));
        return THREAT_SCANNER_COULD_NOT_INITIALIZE;
    }
    host.pid = pid;
    // Before it opens anything of its own.
    TrustedProcesses::Get().Add(pid);
    host.control = std::move(mine);
    host.pidfd.Reset(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));

    std::int32_t result = THREAT_SCANNER_LOADING_ENGINE;
    if (Channel::Send(
            host.control.Get(),
            Channel::Writer(Channel::Kind::Start).Text(definitionsFolder, PATH_MAX).Text(extractionFolder, PATH_MAX))) {
        for (;;) {
            Channel::Message message;
            if (Channel::Receive(host.control.Get(), message) != Channel::Receiving::Received) break;
            Channel::Reader reader(message.bytes);
            if (reader.MessageKind() == Channel::Kind::Log) {
                const auto severity = static_cast<cl_msg>(reader.Number());
                const std::string text = reader.Text();
                if (reader.Ok()) ScanSession::OnLibraryMessage(severity, nullptr, text.c_str(), nullptr);
                continue;
            }
            const std::int64_t answer = reader.Number();
            const std::int64_t count = reader.Number();
            const std::int64_t released = reader.Number();
            if (reader.MessageKind() == Channel::Kind::Started && reader.Ok()) {
                result = static_cast<std::int32_t>(answer);
                signatures = static_cast<std::uint32_t>(count);
                releaseTime = static_cast<std::uint32_t>(released);
            }
            break;
        }
    }
    if (result != THREAT_SCANNER_SUCCESS) EndHost(host);
    return result;
}

void EngineProcesses::EndHost(Host& host) {
    if (host.pid <= 0) return;
    // The host ends its workers, waits for them and exits when told to, or once its socket closes (a forked copy
    // of this process may hold the socket open).
    Channel::Send(host.control.Get(), Channel::Writer(Channel::Kind::End));
    host.control.Reset();
    bool ended = false;
    if (host.pidfd.Valid()) {
        pollfd exit{host.pidfd.Get(), POLLIN, 0};
        ended = ::poll(&exit, 1, EndMilliseconds) > 0;
        if (!ended) ::syscall(SYS_pidfd_send_signal, host.pidfd.Get(), SIGKILL, nullptr, 0);
    }
    int status = 0;
    while (::waitpid(host.pid, &status, 0) < 0 && errno == EINTR) {
    }
    host.pidfd.Reset();
    TrustedProcesses::Get().Remove(host.pid);
    host.pid = -1;
}

EngineProcesses::~EngineProcesses() {
    if (ForkGeneration() != forkGeneration_) {
        // A forked copy of the process that started them: the processes are that process's, and the thread
        // that watches the host does not exist here.
        if (watcher_.joinable()) watcher_.detach();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    Wake();
    if (watcher_.joinable()) watcher_.join();
    idle_.clear();
    EndHost(host_);
}

bool EngineProcesses::HostAlive() {
    std::lock_guard<std::mutex> control(controlMutex_);
    std::lock_guard<std::mutex> lock(mutex_);
    return !restarting_ && host_.control.Valid() && !HungUp(host_.control.Get());
}

std::string EngineProcesses::Failure() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

void EngineProcesses::SetFailure(const std::string& failure) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (failure_ == failure) return;
        failure_ = failure;
    }
    // Outside the lock: the state's reader asks for the failure again.
    EngineState::Get().Changed();
}

void EngineProcesses::NoteHostEnded() {
    pid_t pid;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Already known, or the watcher is starting another: nothing new to tell.
        if (!failure_.empty() || restarting_) return;
        pid = host_.pid;
    }
    EngineLog::Get().Write(EngineLog::Error, "the engine host ended; it is started again. pid=" + std::to_string(pid));
    SetFailure("the scan engine's process ended");
    Wake();
}

std::uint64_t EngineProcesses::Generation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return generation_;
}

bool EngineProcesses::NoteNotJudged(std::uint64_t generation) {
    notJudged_.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(mutex_);
    if (generation < toldLosses_) return false;
    toldLosses_ = generation + 1;
    return true;
}

void EngineProcesses::NoteJudged() {
    if (notJudged_.load(std::memory_order_relaxed) == 0) return;
    const std::uint64_t missed = notJudged_.exchange(0, std::memory_order_relaxed);
    if (missed != 0)
        EngineLog::Get().Write(EngineLog::Information,
                               "the engine judges again. objects it could not judge before: " + std::to_string(missed));
}

void EngineProcesses::Wake() {
    const std::uint64_t one = 1;
    if (wake_.Valid() && ::write(wake_.Get(), &one, sizeof(one)) < 0) {
        // The counter is full: the watcher has a wake-up waiting already.
    }
}

void EngineProcesses::Watch() {
    for (;;) {
        int watched = -1;
        short events = 0;
        std::chrono::milliseconds pause(-1);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (ending_) return;
            if (failure_.empty()) {
                // A running host: its end is what is waited for (its process descriptor becomes readable; a
                // kernel without process descriptors shows it as the control socket's hang-up).
                watched = host_.pidfd.Valid() ? host_.pidfd.Get() : host_.control.Get();
                events = host_.pidfd.Valid() ? POLLIN : 0;
            } else {
                const auto now = TimeHelper::Clock::System()->Steady();
                pause = nextRestart_ > now ? std::chrono::duration_cast<std::chrono::milliseconds>(nextRestart_ - now) +
                                                 std::chrono::milliseconds(1)
                                           : std::chrono::milliseconds(0);
            }
        }
        pollfd waits[2] = {{wake_.Get(), POLLIN, 0}, {watched, events, 0}};
        if (::poll(waits, 2, static_cast<int>(pause.count())) < 0 && errno != EINTR) {
            EngineLog::Get().Write(EngineLog::Error,
                                   "the engine host is no longer watched. error: " + std::to_string(errno));
            return;
        }
        std::uint64_t count = 0;
        if ((waits[0].revents & POLLIN) && ::read(wake_.Get(), &count, sizeof(count)) < 0) {
            // Another wake-up took it: the counter is read once for all of them.
        }
        bool failing;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (ending_) return;
            failing = !failure_.empty();
        }
        if (!failing) {
            if (HostAlive()) continue;
            NoteHostEnded();
        }
        bool due;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            due = TimeHelper::Clock::System()->Steady() >= nextRestart_;
        }
        if (due) Restart();
    }
}

void EngineProcesses::Restart() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        restarting_ = true;
    }
    Host fresh;
    std::uint32_t signatures = 0;
    std::uint32_t released = 0;
    const std::int32_t result = StartHost(definitionsFolder_, extractionFolder_, fresh, signatures, released);
    Host ended;
    {
        std::lock_guard<std::mutex> control(controlMutex_);
        std::lock_guard<std::mutex> lock(mutex_);
        if (result == THREAT_SCANNER_SUCCESS) {
            ended = std::move(host_);
            host_ = std::move(fresh);
            ++generation_;
        } else {
            nextRestart_ = TimeHelper::Clock::System()->Steady() + RestartPause;
        }
        restarting_ = false;
        idleOrFree_.notify_all();
    }
    EndHost(ended);
    // A host that keeps failing to start is told when its reason changes, not every few seconds.
    const std::string failure = result == THREAT_SCANNER_SUCCESS
                                    ? std::string()
                                    : "the scan engine could not be started again: " + StartFailureWords(result);
    if (result == THREAT_SCANNER_SUCCESS)
        EngineLog::Get().Write(EngineLog::Information, "engine host started again");
    else if (failure != Failure())
        EngineLog::Get().Write(EngineLog::Error, "the engine host could not be started again: " +
                                                     StartFailureWords(result) + ". result=" + std::to_string(result));
    SetFailure(failure);
}

// ---- Workers ----------------------------------------------------------------------------------------------------

std::unique_ptr<EngineProcesses::Worker> EngineProcesses::Spawn() {
    std::lock_guard<std::mutex> control(controlMutex_);
    auto worker = std::make_unique<Worker>();
    int hostSocket;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (restarting_ || !host_.control.Valid()) return nullptr;
        hostSocket = host_.control.Get();
        worker->generation = generation_;
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return nullptr;
    worker->socket.Reset(pair[0]);
    const UniqueFd theirs(pair[1]);
    if (!Channel::SetReceiveTimeout(pair[0], AnswerSliceMilliseconds)) return nullptr;
    const UniqueFd page(::memfd_create("scan-stop", MFD_CLOEXEC));
    if (!page.Valid() || ::ftruncate(page.Get(), sizeof(*worker->stop)) != 0) return nullptr;
    void* mapping = ::mmap(nullptr, sizeof(*worker->stop), PROT_READ | PROT_WRITE, MAP_SHARED, page.Get(), 0);
    if (mapping == MAP_FAILED) return nullptr;
    worker->stop = new (mapping) std::atomic<std::uint32_t>(0);
    if (!Channel::Send(hostSocket, Channel::Writer(Channel::Kind::SpawnWorker), {theirs.Get(), page.Get()}))
        return nullptr;
    Channel::Message reply;
    if (Channel::Receive(hostSocket, reply, SpawnMilliseconds) != Channel::Receiving::Received) return nullptr;
    Channel::Reader reader(reply.bytes);
    const std::int64_t pid = reader.Number();
    if (reader.MessageKind() != Channel::Kind::Spawned || !reader.Ok() || pid <= 0) return nullptr;
    worker->pid = static_cast<pid_t>(pid);
    return worker;
}

namespace {

// The worker a thread held last, and whose it was.
struct LastHeld {
    const EngineProcesses* owner = nullptr;
    pid_t pid = 0;
};
thread_local LastHeld lastHeld;

}  // namespace

EngineProcesses::Lease EngineProcesses::Acquire() {
    if (ForkGeneration() != forkGeneration_) return Lease();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (restarting_) return Lease();
        if (!idle_.empty()) {
            // The worker this thread held last, if it is idle: the scheduler wakes a worker near the thread that
            // woke it before, so a thread and its worker keep to the processors whose caches hold their state
            // (on small files, where the round trip outweighs the scan, any idle worker cost a fifth more).
            if (lastHeld.owner == this) {
                const auto last = std::find_if(idle_.begin(), idle_.end(), [](const std::unique_ptr<Worker>& idle) {
                    return idle->pid == lastHeld.pid;
                });
                if (last != idle_.end()) std::iter_swap(last, idle_.end() - 1);
            }
            std::unique_ptr<Worker> worker = std::move(idle_.back());
            idle_.pop_back();
            lastHeld = LastHeld{this, worker->pid};
            const bool current = worker->generation == generation_;
            lock.unlock();
            // One that ended while idle (or belongs to a host that ended) is not given a scan to fail.
            if (current && !HungUp(worker->socket.Get())) return Lease(this, std::move(worker));
            worker.reset();
            lock.lock();
            --count_;
            continue;
        }
        if (count_ < limit_ || leasesHeld > 0) {
            ++count_;
            lock.unlock();
            if (std::unique_ptr<Worker> worker = Spawn()) return Lease(this, std::move(worker));
            lock.lock();
            --count_;
            if (waiting_ > 0) idleOrFree_.notify_one();
            lock.unlock();
            if (!HostAlive()) NoteHostEnded();
            return Lease();
        }
        ++waiting_;
        idleOrFree_.wait(lock);
        --waiting_;
    }
}

bool EngineProcesses::Return(std::unique_ptr<Worker> worker, bool lost) {
    if (lost) {
        bool current;
        {
            std::lock_guard<std::mutex> control(controlMutex_);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                current = !restarting_ && worker->generation == generation_ && host_.control.Valid();
            }
            // The host ends it (only its own child, not yet reaped); its socket closes here.
            if (current)
                Channel::Send(host_.control.Get(), Channel::Writer(Channel::Kind::KillWorker).Number(worker->pid));
        }
        worker.reset();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --count_;
            if (waiting_ > 0) idleOrFree_.notify_one();
        }
        // A host that ended takes its workers with it: the worker's end was the host's (a host started again
        // since is another one).
        const bool alive = HostAlive();
        if (!alive) NoteHostEnded();
        return !current || !alive;
    }
    bool wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (worker->generation == generation_) {
            idle_.push_back(std::move(worker));
        } else {
            --count_;
        }
        wake = waiting_ > 0;
    }
    // A worker of an ended host closes outside the lock.
    worker.reset();
    if (wake) idleOrFree_.notify_one();
    return false;
}

}  // namespace ScanEngine
