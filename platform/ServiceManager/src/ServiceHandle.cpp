#include "PlatformServiceManager/ServiceHandle.h"

#include "PlatformProcesses/Processes.h"
#include "PlatformServiceManager/ServiceStatus.h"
#include "RuntimeFiles.h"
#include "TimeHelper/Clock.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace Platform::ServiceManager {

namespace {

// A descriptor that stays bound to one process even after its id is reused: signals sent through it can only
// reach the process that was checked.
int OpenProcess(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// How long a lock holder whose program cannot be read is given to end.
constexpr int EndingWaitMilliseconds = 1000;

// How long a start waits for a run that is stopping or was killed to be gone. Only a run that is seen ending is
// waited for, so the bound costs nothing when none is; beside other users' file floods on two busy processors a
// killed service was seen to take over 10 s to let its lock go.
constexpr std::chrono::seconds EndingRunWait{60};

int SendSignal(int processDescriptor, int signal) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, processDescriptor, signal, nullptr, 0));
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string ProcessProgram(pid_t pid) {
    char target[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof target)) return std::string();
    return std::string(target, static_cast<std::size_t>(length));
}

// The caller's environment without NOTIFY_SOCKET: a service the helper starts is not the one a service manager
// that started the helper waits for.
std::vector<std::string> ServiceEnvironment() {
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, "NOTIFY_SOCKET=", 14) != 0) environment.emplace_back(*entry);
    return environment;
}

}  // namespace

constexpr std::chrono::seconds ServiceHandle::StartTimeout;

ServiceHandle::ServiceHandle(std::string name, std::string programPath, std::string runtimeFolder)
    : name_(std::move(name)), programPath_(std::move(programPath)), runtimeFolder_(std::move(runtimeFolder)) {}

int ServiceHandle::ServiceProcessId(std::uint32_t& pid) const {
    pid_t holder = 0;
    const int error = Detail::LockHolder(Detail::PidFilePath(runtimeFolder_, name_), holder);
    pid = error == 0 && holder > 0 ? static_cast<std::uint32_t>(holder) : 0;
    return error;
}

int ServiceHandle::QueryState(std::uint32_t& state) const {
    pid_t holder = 0;
    if (const int error = Detail::LockHolder(Detail::PidFilePath(runtimeFolder_, name_), holder)) return error;
    if (holder == 0) {
        state = StateStopped;
        return 0;
    }
    if (holder < 0) {
        // Held by a run that has not written its id yet.
        state = StateStartPending;
        return 0;
    }
    pid_t reporter = 0;
    std::uint32_t reported = 0;
    const std::string stateFile = Detail::StateFilePath(runtimeFolder_, name_);
    if (Detail::RunIsEnding(holder, stateFile)) {
        // A killed run still holds its lock while it goes: it is stopping, not running.
        state = StateStopPending;
    } else if (!Detail::ReadStateFile(stateFile, reporter, reported) || reporter != holder) {
        // The holder has not reported yet; what the file says belongs to an earlier run.
        state = StateStartPending;
    } else {
        state = reported == StateStopped ? StateStopPending : reported;
    }
    return 0;
}

int ServiceHandle::Start() const {
    std::uint32_t state = 0;
    if (const int error = QueryState(state)) return error;
    // The previous run on its way out is waited for a while (as the new process waits for its lock), so a start
    // right after a stop or a kill starts the service instead of finding it still there.
    const boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System();
    const auto ending = clock->Steady() + EndingRunWait;
    while (state == StateStopPending && clock->Steady() < ending) {
        clock->Sleep(std::chrono::milliseconds(20));
        if (const int error = QueryState(state)) return error;
    }
    if (state != StateStopped) return EALREADY;

    Platform::Processes::StartRequest request;
    request.program = programPath_;
    request.arguments = {programPath_};
    request.environment = ServiceEnvironment();
    request.detachStandardStreams = true;
    request.detached = true;
    Platform::Processes::Child child;
    if (!Platform::Processes::Start(request, child)) return errno;
    const pid_t pid = child.Pid();

    const int process = OpenProcess(pid);
    if (process < 0 && errno == ESRCH) return ESRCH;
    const auto deadline = clock->Steady() + StartTimeout;
    int result = ETIMEDOUT;
    for (;;) {
        pid_t holder = 0;
        const int error = Detail::LockHolder(Detail::PidFilePath(runtimeFolder_, name_), holder);
        if (error != 0) {
            result = error;
            break;
        }
        if (holder == pid) {
            result = 0;
            break;
        }
        if (clock->Steady() >= deadline) break;
        // The pause between two looks doubles as the watch for the program's end.
        bool ended = false;
        if (process >= 0) {
            pollfd watch{process, POLLIN, 0};
            const int ready = ::poll(&watch, 1, 20);
            ended = ready > 0;
        } else {
            clock->Sleep(std::chrono::milliseconds(20));
            ended = ::kill(pid, 0) != 0 && errno == ESRCH;
        }
        if (ended) {
            result = ESRCH;
            break;
        }
    }
    if (process >= 0) ::close(process);
    return result;
}

int ServiceHandle::Stop(std::uint32_t& state) const {
    const std::string pidFile = Detail::PidFilePath(runtimeFolder_, name_);
    pid_t holder = 0;
    if (const int error = Detail::LockHolder(pidFile, holder)) return error;
    if (holder == 0) return ESRCH;
    // A run that has not written its id yet cannot be told apart from another process: asked again later.
    if (holder < 0) return EAGAIN;
    const int process = OpenProcess(holder);
    if (process < 0) return errno;
    // Still the lock holder once the descriptor pins it, so the descriptor names the service process and
    // not a newer one that took over its id.
    pid_t pinned = 0;
    int error = Detail::LockHolder(pidFile, pinned);
    if (error == 0 && pinned != holder) error = ESRCH;
    if (error == 0) {
        const std::string expected = RealPath(programPath_);
        const std::string program = ProcessProgram(holder);
        if (program.empty()) {
            // An ending process gives up its memory, and with it its program's name, before its files and its
            // lock: one that ends within a moment was the service, stopping already, and is not running now.
            pollfd watch{process, POLLIN, 0};
            error = ::poll(&watch, 1, EndingWaitMilliseconds) > 0 ? ESRCH : EPERM;
        } else if (expected.empty() || program != expected) {
            error = EPERM;
        }
    }
    if (error == 0 && SendSignal(process, SIGTERM) != 0) error = errno;
    ::close(process);
    if (error != 0) return error;
    return QueryState(state);
}

}  // namespace Platform::ServiceManager
