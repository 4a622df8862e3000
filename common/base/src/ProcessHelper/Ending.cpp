#include "ProcessHelper/Ending.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ProcessHelper {

namespace {

// What the kernel sets on a task once its exit has begun (include/linux/sched.h).
constexpr unsigned long long ExitingFlag = 0x4;

// The file's text; false when the process has no such file (it is gone).
bool ReadProcFile(pid_t pid, const char* name, std::string& text) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    char buffer[4096];
    for (ssize_t got; (got = ::read(descriptor, buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return true;
}

// The value of a "<name>:\t<hex>" line of /proc/<pid>/status, 0 when there is none.
unsigned long long StatusMask(const std::string& status, const char* name) {
    const std::string key = std::string("\n") + name + ":";
    const std::size_t at = status.find(key);
    return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + key.size(), nullptr, 16);
}

}  // namespace

bool IsEnding(pid_t pid) {
    if (pid <= 0) return false;
    std::string stat;
    if (!ReadProcFile(pid, "stat", stat)) return errno == ENOENT || errno == ESRCH;
    // "<pid> (<name>) <state> <ppid> <pgrp> <session> <tty> <tpgid> <flags> ...": the name may hold anything.
    const std::size_t close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size()) {
        const char state = stat[close + 2];
        if (state == 'Z' || state == 'X') return true;
        unsigned long long flags = 0;
        if (std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %llu", &flags) == 1 &&
            (flags & ExitingFlag) != 0)
            return true;
    }
    std::string status;
    if (!ReadProcFile(pid, "status", status)) return errno == ENOENT || errno == ESRCH;
    const unsigned long long kill = 1ull << (SIGKILL - 1);
    return ((StatusMask(status, "SigPnd") | StatusMask(status, "ShdPnd")) & kill) != 0;
}

}  // namespace ProcessHelper
