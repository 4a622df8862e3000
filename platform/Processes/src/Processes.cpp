#include "PlatformProcesses/Processes.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <link.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

extern char** environ;

namespace Platform::Processes {

namespace {

std::optional<std::string> ReadWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return std::nullopt;
        }
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

std::optional<std::string> ReadLink(const std::string& path) {
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    return target;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ProcPath(std::uint32_t pid, const char* entry) { return "/proc/" + std::to_string(pid) + "/" + entry; }

std::vector<std::string> SplitNulSeparated(const std::string& content) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = content.find('\0', start);
        const std::size_t stop = end == std::string::npos ? content.size() : end;
        parts.emplace_back(content, start, stop - start);
        start = stop + 1;
    }
    return parts;
}

std::mutex& EnvironmentLock() {
    static std::mutex lock;
    return lock;
}

int PidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

int DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 128;
}

// What the child reports back through its close-on-exec pipe: nothing at all when the program started.
struct ChildReport {
    std::int32_t kind;  // ReportPid or ReportError
    std::int32_t value;
};
constexpr std::int32_t ReportPid = 1;
constexpr std::int32_t ReportError = 2;

void WriteReport(int fd, std::int32_t kind, std::int32_t value) {
    const ChildReport report{kind, value};
    ssize_t ignored = ::write(fd, &report, sizeof report);
    (void)ignored;
}

// Everything the child needs, built before fork: after fork only async-signal-safe calls are allowed.
struct PreparedStart {
    std::vector<std::string> argumentStorage;
    std::vector<char*> argv;
    std::vector<std::string> environmentStorage;
    std::vector<char*> envp;
    std::vector<gid_t> groups;
};

[[noreturn]] void RunChild(const StartRequest& request, PreparedStart& prepared, int reportFd) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Dispositions the parent ignores survive exec; a started program expects the defaults.
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGCHLD, SIG_DFL);

    if (request.detachStandardStreams) {
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0) {
            WriteReport(reportFd, ReportError, errno);
            ::_exit(127);
        }
    }
    if (request.user && (request.user->uid != ::geteuid() || request.user->gid != ::getegid())) {
        if (::setgroups(prepared.groups.size(), prepared.groups.data()) != 0 || ::setgid(request.user->gid) != 0 ||
            ::setuid(request.user->uid) != 0) {
            WriteReport(reportFd, ReportError, errno);
            ::_exit(127);
        }
    }
    // Nothing of the parent's may leak into the program, whatever was opened without close-on-exec.
    if (::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) != 0) {
        const long limit = std::min<long>(::sysconf(_SC_OPEN_MAX), 65536);
        for (int fd = 3; fd < limit; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    if (request.executable >= 0)
        ::syscall(SYS_execveat, request.executable, "", prepared.argv.data(), prepared.envp.data(), AT_EMPTY_PATH);
    else
        ::execve(request.program.c_str(), prepared.argv.data(), prepared.envp.data());
    WriteReport(reportFd, ReportError, errno);
    ::_exit(127);
}

bool ReadReports(int fd, std::optional<pid_t>& pid, int& error) {
    ChildReport report{};
    for (;;) {
        const ssize_t got = ::read(fd, &report, sizeof report);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return true;
        if (got != static_cast<ssize_t>(sizeof report)) return true;
        if (report.kind == ReportPid) pid = report.value;
        if (report.kind == ReportError) {
            error = report.value;
            return false;
        }
    }
}

bool WaitPid(pid_t pid, int& status, int options) {
    for (;;) {
        const pid_t result = ::waitpid(pid, &status, options);
        if (result == pid) return true;
        if (result == 0) {
            errno = EAGAIN;
            return false;
        }
        if (errno != EINTR) return false;
    }
}

}  // namespace

bool ListProcessIds(std::vector<std::uint32_t>& ids) {
    DIR* proc = ::opendir("/proc");
    if (!proc) return false;
    std::vector<std::uint32_t> found;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0') found.push_back(static_cast<std::uint32_t>(pid));
    }
    ::closedir(proc);
    std::sort(found.begin(), found.end());
    ids = std::move(found);
    return true;
}

std::string ExecutableName(std::uint32_t pid) {
    if (auto target = ReadLink(ProcPath(pid, "exe"))) {
        const std::string deleted = " (deleted)";
        if (target->size() > deleted.size() &&
            target->compare(target->size() - deleted.size(), deleted.size(), deleted) == 0)
            target->resize(target->size() - deleted.size());
        return BaseName(*target);
    }
    if (auto commandLine = ReadWholeFile(ProcPath(pid, "cmdline")); commandLine && !commandLine->empty())
        return BaseName(commandLine->substr(0, commandLine->find('\0')));
    if (auto command = ReadWholeFile(ProcPath(pid, "comm"))) {
        if (!command->empty() && command->back() == '\n') command->pop_back();
        return *command;
    }
    return std::string();
}

std::optional<std::string> OwnExecutablePath() { return ReadLink("/proc/self/exe"); }

std::optional<std::string> ModulePath(void* handle) {
    if (!handle) return OwnExecutablePath();
    link_map* map = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name) {
        errno = ENOENT;
        return std::nullopt;
    }
    return std::string(map->l_name);
}

std::optional<Credentials> ReadCredentials(std::uint32_t pid) {
    const auto status = ReadWholeFile(ProcPath(pid, "status"));
    if (!status) return std::nullopt;
    // Reading the environment needs the rights to trace the process: the same test that decides whether the
    // caller may act with this process's identity.
    const auto environment = ReadWholeFile(ProcPath(pid, "environ"));
    if (!environment) return std::nullopt;

    Credentials credentials;
    credentials.pid = pid;
    std::istringstream lines(*status);
    std::string line;
    bool haveUid = false;
    bool haveGid = false;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "Uid:") {
            unsigned long real = 0, effective = 0;
            haveUid = static_cast<bool>(fields >> real >> effective);
            credentials.uid = static_cast<uid_t>(effective);
        } else if (key == "Gid:") {
            unsigned long real = 0, effective = 0;
            haveGid = static_cast<bool>(fields >> real >> effective);
            credentials.gid = static_cast<gid_t>(effective);
        } else if (key == "Groups:") {
            unsigned long group = 0;
            while (fields >> group) credentials.groups.push_back(static_cast<gid_t>(group));
        }
    }
    if (!haveUid || !haveGid) {
        errno = EINVAL;
        return std::nullopt;
    }
    credentials.environment = SplitNulSeparated(*environment);
    credentials.sessionId = SessionId(pid);
    return credentials;
}

std::string SessionId(std::uint32_t pid) {
    auto text = ReadWholeFile(ProcPath(pid, "sessionid"));
    if (!text || text->empty()) return std::string();
    // The kernel's "no session" value.
    if (*text == "4294967295") return std::string();
    return *text;
}

std::optional<std::int64_t> StartTimeMicroseconds(std::uint32_t pid) {
    const auto stat = ReadWholeFile(ProcPath(pid, "stat"));
    if (!stat) return std::nullopt;
    // The command name in parentheses may hold blanks and parentheses itself: fields start after the last ')'.
    const std::size_t close = stat->rfind(')');
    if (close == std::string::npos) {
        errno = EINVAL;
        return std::nullopt;
    }
    std::istringstream fields(stat->substr(close + 1));
    std::string field;
    // Fields after the name start with the state (field 3); the start time is field 22.
    for (int index = 3; index < 22; ++index) fields >> field;
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks)) {
        errno = EINVAL;
        return std::nullopt;
    }
    // The boot time the kernel reports is fixed for the whole boot, so every reader computes the same start
    // time for a process, to the clock tick.
    const auto stats = ReadWholeFile("/proc/stat");
    const std::size_t line = stats ? stats->find("\nbtime ") : std::string::npos;
    if (line == std::string::npos) {
        errno = EINVAL;
        return std::nullopt;
    }
    const long long bootSeconds = std::atoll(stats->c_str() + line + 7);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    return static_cast<std::int64_t>(bootSeconds) * 1000000 +
           static_cast<std::int64_t>(startTicks) * 1000000 / ticksPerSecond;
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    const std::size_t n = commandLine.size();
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };

    // The program name: quotes group without escapes.
    while (i < n && isBlank(commandLine[i])) ++i;
    if (i == n) return arguments;
    std::string program;
    if (commandLine[i] == '"') {
        ++i;
        while (i < n && commandLine[i] != '"') program += commandLine[i++];
        if (i < n) ++i;
    } else {
        while (i < n && !isBlank(commandLine[i])) program += commandLine[i++];
    }
    arguments.push_back(program);

    for (;;) {
        while (i < n && isBlank(commandLine[i])) ++i;
        if (i >= n) break;
        std::string argument;
        bool quoted = false;
        while (i < n && (quoted || !isBlank(commandLine[i]))) {
            if (commandLine[i] == '\\') {
                std::size_t backslashes = 0;
                while (i < n && commandLine[i] == '\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < n && commandLine[i] == '"') {
                    argument.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                } else {
                    argument.append(backslashes, '\\');
                }
            } else if (commandLine[i] == '"') {
                if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += commandLine[i++];
            }
        }
        arguments.push_back(argument);
    }
    return arguments;
}

bool RequiresAdministrator(const std::string& programPath) {
    const std::string list = EnvironmentVariable("CORVANE_ADMINISTRATOR_PROGRAMS")
                                 .value_or("CorvaneServiceHelper:CorvaneUpdater:CorvaneWebInstaller");
    const std::string name = BaseName(programPath);
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start && list.compare(start, end - start, name) == 0 && end - start == name.size()) return true;
        start = end + 1;
    }
    return false;
}

bool SetEnvironmentVariable(const std::string& name, const std::optional<std::string>& value) {
    std::lock_guard<std::mutex> lock(EnvironmentLock());
    return (value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str())) == 0;
}

std::optional<std::string> EnvironmentVariable(const std::string& name) {
    std::lock_guard<std::mutex> lock(EnvironmentLock());
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::vector<std::string> EnvironmentSnapshot() {
    std::lock_guard<std::mutex> lock(EnvironmentLock());
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) environment.emplace_back(*entry);
    return environment;
}

namespace Detail {
std::mutex& EnvironmentLockForTesting() { return EnvironmentLock(); }
}  // namespace Detail

Child::Child(Child&& other) noexcept { *this = std::move(other); }

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        if (pidfd_ >= 0) ::close(pidfd_);
        pid_ = other.pid_;
        pidfd_ = other.pidfd_;
        reaped_ = other.reaped_;
        other.pid_ = -1;
        other.pidfd_ = -1;
        other.reaped_ = true;
    }
    return *this;
}

Child::~Child() {
    if (pidfd_ >= 0) ::close(pidfd_);
}

bool Child::Wait(int& exitCode) {
    if (pid_ <= 0 || reaped_) {
        errno = ECHILD;
        return false;
    }
    int status = 0;
    if (!WaitPid(pid_, status, 0)) return false;
    reaped_ = true;
    exitCode = DecodeStatus(status);
    return true;
}

bool Child::WaitFor(std::chrono::milliseconds timeout, int& exitCode) {
    if (pid_ <= 0 || reaped_) {
        errno = ECHILD;
        return false;
    }
    if (pidfd_ >= 0) {
        pollfd watch{pidfd_, POLLIN, 0};
        int ready;
        do {
            ready = ::poll(&watch, 1, static_cast<int>(timeout.count()));
        } while (ready < 0 && errno == EINTR);
        // A time-out leaves errno as it was: say so, or a stale error would read as a failed wait.
        if (ready == 0) errno = ETIMEDOUT;
        if (ready <= 0) return false;
    }
    int status = 0;
    if (!WaitPid(pid_, status, pidfd_ >= 0 ? 0 : WNOHANG)) return false;
    reaped_ = true;
    exitCode = DecodeStatus(status);
    return true;
}

void Child::Kill() {
    if (pid_ > 0 && !reaped_) ::kill(pid_, SIGKILL);
}

bool Start(const StartRequest& request, Child& child) {
    PreparedStart prepared;
    prepared.argumentStorage =
        request.arguments.empty() ? std::vector<std::string>{request.program} : request.arguments;
    for (auto& argument : prepared.argumentStorage) prepared.argv.push_back(argument.data());
    prepared.argv.push_back(nullptr);
    prepared.environmentStorage = request.environment ? *request.environment : EnvironmentSnapshot();
    for (auto& entry : prepared.environmentStorage) prepared.envp.push_back(entry.data());
    prepared.envp.push_back(nullptr);
    if (request.user) prepared.groups = request.user->groups;

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;

    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        errno = error;
        return false;
    }
    if (pid == 0) {
        ::close(report[0]);
        if (request.detached) {
            // The intermediate child ends at once so the program is adopted by init and never becomes a
            // zombie of ours; the program's pid and any start error still reach the parent through the pipe.
            ::setsid();
            const pid_t grandchild = ::fork();
            if (grandchild < 0) {
                WriteReport(report[1], ReportError, errno);
                ::_exit(127);
            }
            if (grandchild > 0) {
                WriteReport(report[1], ReportPid, grandchild);
                ::_exit(0);
            }
        }
        RunChild(request, prepared, report[1]);
    }

    ::close(report[1]);
    std::optional<pid_t> reportedPid;
    int error = 0;
    const bool started = ReadReports(report[0], reportedPid, error);
    ::close(report[0]);

    if (request.detached) {
        int status = 0;
        WaitPid(pid, status, 0);
        if (!started) {
            errno = error;
            return false;
        }
        child = Child();
        child.pid_ = reportedPid.value_or(-1);
        child.reaped_ = true;  // not ours to wait for
        return true;
    }
    if (!started) {
        int status = 0;
        WaitPid(pid, status, 0);
        errno = error;
        return false;
    }
    child = Child();
    child.pid_ = pid;
    child.pidfd_ = PidfdOpen(pid);
    child.reaped_ = false;
    return true;
}

void Abandon(Child child) {
    if (child.pid_ <= 0 || child.reaped_) return;
    try {
        std::thread([owned = std::move(child)]() mutable {
            int ignored = 0;
            owned.Wait(ignored);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the program is left as it was, to be reaped when this process ends.
    }
}

bool WaitForExit(std::uint32_t pid) {
    const int pidfd = PidfdOpen(static_cast<pid_t>(pid));
    if (pidfd < 0) return errno == ESRCH;
    pollfd watch{pidfd, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&watch, 1, -1);
    } while (ready < 0 && errno == EINTR);
    const int error = errno;
    ::close(pidfd);
    errno = error;
    return ready > 0;
}

bool Kill(std::uint32_t pid) { return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0; }

}  // namespace Platform::Processes
