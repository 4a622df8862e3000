#include "SyscallGate.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <poll.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace IntegrationTests {

namespace {

// Everything the tracer needs, made before the fork: the test process has threads, so between the fork and its end
// the tracer may only make system calls.
struct Plan {
    static constexpr int MostTriggers = 8;
    static constexpr int MostSteps = 4;
    static constexpr int Longest = 4096;
    struct Step {
        SyscallGate::Step::Kind kind;
        char from[Longest];
        char to[Longest];
        long long size;  // Truncate's, read from `to` before the fork
    };
    struct Trigger {
        SyscallGate::Moment moment;
        int occurrence;
        char name[Longest];
        std::size_t nameLength;
        Step steps[MostSteps];
        int stepCount;
        // How many of its moments have come, and whether its change is made.
        int seen;
        bool made;
    };
    pid_t process = 0;
    Trigger triggers[MostTriggers] = {};
    int triggerCount = 0;
    int ready = -1;    // one byte once every thread is held, or 0 when holding failed
    int changed = -1;  // a trigger's number once its change is made
};

// A traced thread and, for each trigger, whether the last of its system calls that named a path named the trigger's.
struct Traced {
    pid_t tid = 0;
    bool looked[Plan::MostTriggers] = {};
};
constexpr int MostThreads = 16384;
Traced traced[MostThreads];

Traced& Thread(pid_t tid) {
    for (Traced& thread : traced)
        if (thread.tid == tid) return thread;
    for (Traced& thread : traced)
        if (thread.tid == 0) {
            thread = Traced();
            thread.tid = tid;
            return thread;
        }
    return traced[0];
}

// False when ptrace refuses the thread; a thread that ended meanwhile needs no holding.
bool Seize(pid_t tid) {
    const long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK;
    if (::ptrace(PTRACE_SEIZE, tid, nullptr, reinterpret_cast<void*>(options)) != 0) return errno == ESRCH;
    ::ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr);
    Thread(tid);
    return true;
}

// Holds every thread of the process: the threads listed in its task folder, again until a listing finds none new
// (a thread made by one not yet held is not held by itself). False when ptrace is refused.
bool SeizeAll(pid_t process) {
    char folder[64] = "/proc/";
    {
        char digits[16];
        int count = 0;
        for (unsigned value = static_cast<unsigned>(process); count == 0 || value != 0; value /= 10)
            digits[count++] = static_cast<char>('0' + value % 10);
        std::size_t at = std::strlen(folder);
        while (count > 0) folder[at++] = digits[--count];
        std::memcpy(folder + at, "/task", 6);
    }
    for (bool found = true; found;) {
        found = false;
        const int tasks = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (tasks < 0) return false;
        alignas(8) char buffer[8192];
        for (long got; (got = ::syscall(SYS_getdents64, tasks, buffer, sizeof buffer)) > 0;) {
            for (long at = 0; at < got;) {
                struct Entry {
                    std::uint64_t inode;
                    std::int64_t offset;
                    unsigned short length;
                    unsigned char type;
                    char name[1];
                };
                const auto* entry = reinterpret_cast<const Entry*>(buffer + at);
                at += entry->length;
                pid_t tid = 0;
                for (const char* c = entry->name; *c >= '0' && *c <= '9'; ++c) tid = tid * 10 + (*c - '0');
                if (tid == 0) continue;
                bool known = false;
                for (const Traced& thread : traced) known = known || thread.tid == tid;
                if (known) continue;
                if (!Seize(tid)) {
                    ::close(tasks);
                    return false;
                }
                found = true;
            }
        }
        ::close(tasks);
    }
    return true;
}

// The text at an address of the traced process, up to its NUL: false when it cannot be read or is longer than the
// buffer.
bool ReadText(pid_t tid, std::uint64_t address, char* text, std::size_t size) {
    std::size_t done = 0;
    while (done + 1 < size) {
        // A read never crosses a page it may not reach: at most to the end of the page the address lies in.
        const std::uint64_t here = address + done;
        const std::size_t page = 4096 - static_cast<std::size_t>(here % 4096);
        const std::size_t want = page < size - 1 - done ? page : size - 1 - done;
        iovec local{text + done, want};
        iovec remote{reinterpret_cast<void*>(here), want};
        const ssize_t got = ::process_vm_readv(tid, &local, 1, &remote, 1, 0);
        if (got <= 0) return false;
        for (ssize_t i = 0; i < got; ++i)
            if (text[done + static_cast<std::size_t>(i)] == '\0') return true;
        done += static_cast<std::size_t>(got);
    }
    return false;
}

bool Names(const Plan::Trigger& trigger, const char* path) {
    const std::size_t length = std::strlen(path);
    if (trigger.nameLength > 0 && trigger.name[0] == '*') {
        // A suffix of the last name: it lies after the path's last '/'.
        const std::size_t suffix = trigger.nameLength - 1;
        if (length < suffix || std::memcmp(path + length - suffix, trigger.name + 1, suffix) != 0) return false;
        for (std::size_t at = length - suffix; at < length; ++at)
            if (path[at] == '/') return false;
        return true;
    }
    if (length < trigger.nameLength ||
        std::memcmp(path + length - trigger.nameLength, trigger.name, trigger.nameLength) != 0)
        return false;
    return length == trigger.nameLength || path[length - trigger.nameLength - 1] == '/';
}

// What a system call does with a path: which argument holds it and whether it opens for reading.
struct PathCall {
    bool names = false;
    int argument = 0;
    bool opensForReading = false;
};

PathCall Classify(pid_t tid, const __ptrace_syscall_info& info) {
    PathCall call;
    const auto opens = [&](std::uint64_t flags) {
        return (flags & O_PATH) == 0 && (flags & O_DIRECTORY) == 0 && (flags & O_ACCMODE) != O_WRONLY;
    };
    const std::uint64_t* args = info.entry.args;
    switch (info.entry.nr) {
#ifdef SYS_open
        case SYS_open:
            call = {true, 0, opens(args[1])};
            break;
#endif
#ifdef SYS_creat
        case SYS_creat:
            call = {true, 0, false};
            break;
#endif
        case SYS_openat:
            call = {true, 1, opens(args[2])};
            break;
        case SYS_openat2: {
            open_how how{};
            iovec local{&how, sizeof how.flags};
            iovec remote{reinterpret_cast<void*>(args[2]), sizeof how.flags};
            const bool read = ::process_vm_readv(tid, &local, 1, &remote, 1, 0) == sizeof how.flags;
            call = {true, 1, read && opens(how.flags)};
            break;
        }
#ifdef SYS_stat
        case SYS_stat:
#endif
#ifdef SYS_lstat
        case SYS_lstat:
#endif
#ifdef SYS_access
        case SYS_access:
#endif
#ifdef SYS_readlink
        case SYS_readlink:
#endif
#if defined(SYS_stat) || defined(SYS_lstat) || defined(SYS_access) || defined(SYS_readlink)
            call = {true, 0, false};
            break;
#endif
        case SYS_newfstatat:
        case SYS_statx:
        case SYS_readlinkat:
        case SYS_faccessat:
#ifdef SYS_faccessat2
        case SYS_faccessat2:
#endif
            call = {true, 1, false};
            break;
        default:
            break;
    }
    return call;
}

bool MakeChange(const Plan::Trigger& trigger) {
    bool made = true;
    for (int i = 0; i < trigger.stepCount; ++i) {
        const Plan::Step& step = trigger.steps[i];
        switch (step.kind) {
            case SyscallGate::Step::Kind::Rename:
                made = ::rename(step.from, step.to) == 0 && made;
                break;
            case SyscallGate::Step::Kind::Link:
                made = ::symlink(step.from, step.to) == 0 && made;
                break;
            case SyscallGate::Step::Kind::HardLink:
                made = ::link(step.from, step.to) == 0 && made;
                break;
            case SyscallGate::Step::Kind::Truncate:
                made = ::truncate(step.from, static_cast<off_t>(step.size)) == 0 && made;
                break;
        }
    }
    return made;
}

// Makes the changes whose moment this system call is, before it runs.
void Judge(Plan& plan, pid_t tid, const __ptrace_syscall_info& info) {
    const PathCall call = Classify(tid, info);
    if (!call.names) return;
    char path[Plan::Longest];
    const bool read = ReadText(tid, info.entry.args[call.argument], path, sizeof path);
    // An empty path names the descriptor itself (fstat is fstatat with AT_EMPTY_PATH): no path is named.
    if (read && path[0] == '\0') return;
    Traced& thread = Thread(tid);
    for (int index = 0; index < plan.triggerCount; ++index) {
        Plan::Trigger& trigger = plan.triggers[index];
        const bool named = read && Names(trigger, path);
        const bool moment = trigger.moment == SyscallGate::Moment::Naming
                                ? named
                                : call.opensForReading && (thread.looked[index] || named);
        // An open for reading uses up the look before it.
        thread.looked[index] = named && !call.opensForReading;
        if (trigger.made || !moment || ++trigger.seen != trigger.occurrence) continue;
        trigger.made = true;
        const unsigned char done = static_cast<unsigned char>(MakeChange(trigger) ? index + 1 : 0);
        if (::write(plan.changed, &done, 1) != 1) ::_exit(1);
    }
}

[[noreturn]] void Trace(Plan& plan) {
    const bool held = SeizeAll(plan.process);
    const char byte = held ? 1 : 0;
    if (::write(plan.ready, &byte, 1) != 1 || !held) ::_exit(1);
    for (;;) {
        int status = 0;
        const pid_t tid = ::waitpid(-1, &status, __WALL);
        if (tid < 0) {
            if (errno == EINTR) continue;
            ::_exit(0);
        }
        if (!WIFSTOPPED(status)) continue;
        const int signal = WSTOPSIG(status);
        const int event = status >> 16;
        int deliver = 0;
        if (signal == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info{};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, tid, sizeof info, &info) > 0 && info.op == PTRACE_SYSCALL_INFO_ENTRY)
                Judge(plan, tid, info);
        } else if (event == PTRACE_EVENT_CLONE || event == PTRACE_EVENT_FORK || event == PTRACE_EVENT_VFORK) {
            unsigned long child = 0;
            if (::ptrace(PTRACE_GETEVENTMSG, tid, nullptr, &child) == 0) Thread(static_cast<pid_t>(child));
        } else if (event == 0 && signal != SIGTRAP) {
            // A signal on its way to the thread: it gets it as it would have.
            deliver = signal;
        }
        ::ptrace(PTRACE_SYSCALL, tid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
    }
}

void Copy(char* to, const std::string& from) {
    const std::size_t length = from.size() < Plan::Longest - 1 ? from.size() : Plan::Longest - 1;
    std::memcpy(to, from.data(), length);
    to[length] = '\0';
}

}  // namespace

SyscallGate::SyscallGate(pid_t process, const std::vector<Trigger>& triggers) : made_(triggers.size(), false) {
    const auto plan = std::make_unique<Plan>();
    plan->process = process;
    for (const Trigger& trigger : triggers) {
        if (plan->triggerCount == Plan::MostTriggers) break;
        Plan::Trigger& planned = plan->triggers[plan->triggerCount++];
        planned.moment = trigger.moment;
        planned.occurrence = trigger.occurrence;
        Copy(planned.name, trigger.name);
        planned.nameLength = std::strlen(planned.name);
        for (const Step& step : trigger.change) {
            if (planned.stepCount == Plan::MostSteps) break;
            Plan::Step& made = planned.steps[planned.stepCount++];
            made.kind = step.kind;
            Copy(made.from, step.from);
            Copy(made.to, step.to);
            made.size = step.kind == Step::Kind::Truncate ? std::stoll(step.to) : 0;
        }
    }
    int ready[2];
    int changed[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    if (::pipe2(changed, O_CLOEXEC) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    plan->ready = ready[1];
    plan->changed = changed[1];
    tracer_ = ::fork();
    if (tracer_ == 0) Trace(*plan);
    ::close(ready[1]);
    ::close(changed[1]);
    changed_ = changed[0];
    char byte = 0;
    holding_ = tracer_ > 0 && ::read(ready[0], &byte, 1) == 1 && byte == 1;
    ::close(ready[0]);
}

SyscallGate::~SyscallGate() {
    if (tracer_ > 0) {
        // The kernel lets every thread the tracer held go on as it was when the tracer ends.
        ::kill(tracer_, SIGKILL);
        int status = 0;
        ::waitpid(tracer_, &status, 0);
    }
    if (changed_ >= 0) ::close(changed_);
}

bool SyscallGate::Changed(std::size_t trigger, std::chrono::milliseconds limit) {
    if (trigger >= made_.size()) return false;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!made_[trigger] && changed_ >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd ready{changed_, POLLIN, 0};
        unsigned char number = 0;
        if (::poll(&ready, 1, static_cast<int>(std::max<long long>(0, left.count()))) != 1 ||
            ::read(changed_, &number, 1) != 1)
            break;
        // 0 tells a change that could not be made.
        if (number > 0 && number <= made_.size()) made_[number - 1] = true;
    }
    return made_[trigger];
}

}  // namespace IntegrationTests
