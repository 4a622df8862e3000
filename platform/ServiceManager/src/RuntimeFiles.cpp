#include "RuntimeFiles.h"

#include "FileSystemHelper/Folder.h"
#include "PlatformServiceManager/ServiceStatus.h"
#include "ProcessHelper/Ending.h"
#include "TimeHelper/Clock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Platform::ServiceManager::Detail {

namespace {

int CloseKeepingErrno(int descriptor, int error) {
    ::close(descriptor);
    return error;
}

bool WriteAll(int descriptor, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t done = ::write(descriptor, text.data() + written, text.size() - written);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        written += static_cast<std::size_t>(done);
    }
    return true;
}

struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

// The holder of the lock on the open pid file (the file's own text names it, since an open-file-description lock
// names no process; a classic record lock's holder, which a run of an earlier build may hold, is named by the
// lock); 0 when it is free, -1 when it is held and the file names nobody yet.
int HolderOf(int descriptor, pid_t& holder) {
    holder = 0;
    struct flock lock = WholeFile(F_WRLCK);
    if (::fcntl(descriptor, F_OFD_GETLK, &lock) != 0) return errno;
    if (lock.l_type == F_UNLCK) return 0;
    if (lock.l_pid > 0) {
        holder = lock.l_pid;
        return 0;
    }
    holder = -1;
    char text[24] = {};
    ssize_t got;
    do {
        got = ::pread(descriptor, text, sizeof text - 1, 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    if (end != text && *end == '\n' && pid > 0) holder = static_cast<pid_t>(pid);
    return 0;
}

// How long a start waits for the lock of a run that is ending: a killed service gives up a large address space, and
// its threads their files, before the last of them lets the lock go; on a busy machine that was seen to take over
// 10 s. Only a holder that is ending is waited for.
constexpr std::chrono::seconds EndingRunWait{60};
constexpr int EndingRunLookMilliseconds = 20;

// The state file beside the pid file.
std::string StateFileOf(const std::string& pidFile) {
    const std::string extension = ".pid";
    const bool named = pidFile.size() > extension.size() &&
                       pidFile.compare(pidFile.size() - extension.size(), extension.size(), extension) == 0;
    return (named ? pidFile.substr(0, pidFile.size() - extension.size()) : pidFile) + ".state";
}

}  // namespace

bool RunIsEnding(pid_t holder, const std::string& stateFile) {
    if (holder <= 0) return false;
    pid_t reporter = 0;
    std::uint32_t state = 0;
    if (ReadStateFile(stateFile, reporter, state) && reporter == holder &&
        (state == StateStopPending || state == StateStopped))
        return true;
    return ProcessHelper::IsEnding(holder);
}

std::string PidFilePath(const std::string& runtimeFolder, const std::string& installedName) {
    return runtimeFolder + "/" + installedName + ".pid";
}

std::string StateFilePath(const std::string& runtimeFolder, const std::string& installedName) {
    return runtimeFolder + "/" + installedName + ".state";
}

int CheckRuntimeFolder(const std::string& folder) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) return errno;
    if (!S_ISDIR(status.st_mode)) return ENOTDIR;
    if (status.st_uid != 0 && status.st_uid != ::geteuid()) return EPERM;
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return EPERM;
    return 0;
}

int CreateRuntimeFolder(const std::string& folder) {
    if (FileSystemHelper::Folder::Create(folder, 0755).Get() < 0) return errno;
    return CheckRuntimeFolder(folder);
}

int LockHolder(const std::string& pidFile, pid_t& holder) {
    holder = 0;
    const int descriptor = ::open(pidFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return errno == ENOENT ? 0 : errno;
    const int error = HolderOf(descriptor, holder);
    ::close(descriptor);
    return error;
}

int LockPidFile(const std::string& pidFile, int& descriptor) {
    descriptor = -1;
    const boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System();
    const auto deadline = clock->Steady() + EndingRunWait;
    // A stopping service removes its pid file while it still holds the lock; a start that opened the old file
    // just before would lock a file nobody else sees any more, so the lock only counts on the file that is
    // still at the path.
    for (int attempt = 0; attempt < 16;) {
        const int candidate = ::open(pidFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (candidate < 0) return errno;
        struct flock lock = WholeFile(F_WRLCK);
        if (::fcntl(candidate, F_OFD_SETLK, &lock) != 0) {
            const int error = (errno == EACCES || errno == EAGAIN) ? EWOULDBLOCK : errno;
            // The previous run still exiting holds the lock for a moment yet: the start waits for it, a while.
            pid_t holder = 0;
            if (error == EWOULDBLOCK && clock->Steady() < deadline && HolderOf(candidate, holder) == 0 &&
                RunIsEnding(holder, StateFileOf(pidFile))) {
                ::close(candidate);
                clock->Sleep(std::chrono::milliseconds(EndingRunLookMilliseconds));
                continue;
            }
            return CloseKeepingErrno(candidate, error);
        }
        struct stat opened {};
        struct stat atPath {};
        if (::fstat(candidate, &opened) != 0) return CloseKeepingErrno(candidate, errno);
        if (::lstat(pidFile.c_str(), &atPath) != 0 || opened.st_dev != atPath.st_dev ||
            opened.st_ino != atPath.st_ino) {
            ::close(candidate);
            ++attempt;
            continue;
        }
        const std::string text = std::to_string(::getpid()) + "\n";
        if (::ftruncate(candidate, 0) != 0 || !WriteAll(candidate, text)) return CloseKeepingErrno(candidate, errno);
        descriptor = candidate;
        return 0;
    }
    return EWOULDBLOCK;
}

int WriteStateFile(const std::string& runtimeFolder, const std::string& installedName, pid_t pid, std::uint32_t state) {
    const std::string target = StateFilePath(runtimeFolder, installedName);
    const std::string temporary = target + ".new";
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0) return errno;
    const std::string text = std::to_string(pid) + " " + std::to_string(state) + "\n";
    if (!WriteAll(descriptor, text)) return CloseKeepingErrno(descriptor, errno);
    if (::close(descriptor) != 0) return errno;
    if (::rename(temporary.c_str(), target.c_str()) != 0) return errno;
    return 0;
}

bool ReadStateFile(const std::string& stateFile, pid_t& pid, std::uint32_t& state) {
    const int descriptor = ::open(stateFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return false;
    char buffer[64] = {};
    ssize_t got;
    do {
        got = ::read(descriptor, buffer, sizeof buffer - 1);
    } while (got < 0 && errno == EINTR);
    ::close(descriptor);
    if (got <= 0) return false;
    long long readPid = 0;
    unsigned long readState = 0;
    char end = 0;
    if (std::sscanf(buffer, "%lld %lu%c", &readPid, &readState, &end) != 3 || end != '\n') return false;
    pid = static_cast<pid_t>(readPid);
    state = static_cast<std::uint32_t>(readState);
    return true;
}

}  // namespace Platform::ServiceManager::Detail
