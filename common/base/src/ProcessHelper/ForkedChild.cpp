#include "ProcessHelper/ForkedChild.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ProcessHelper {

namespace {

void CloseRange(unsigned first, unsigned last) {
    if (first > last) return;
    if (::syscall(SYS_close_range, first, last, 0u) == 0) return;
    // Kernels before 5.9: one by one, up to the process's limit.
    const long limit = ::sysconf(_SC_OPEN_MAX);
    const unsigned end =
        limit > 0 && static_cast<unsigned long>(limit) - 1 < last ? static_cast<unsigned>(limit - 1) : last;
    for (unsigned descriptor = first; descriptor <= end && descriptor < INT_MAX; ++descriptor)
        ::close(static_cast<int>(descriptor));
}

bool TakeIdentity(const ChildIdentity& identity) noexcept {
    if (::geteuid() != 0) return identity.uid == ::geteuid() && identity.gid == ::getegid();
    if (::syscall(SYS_setgroups, identity.groupCount, identity.groups) != 0) return false;
    if (::syscall(SYS_setresgid, identity.gid, identity.gid, identity.gid) != 0) return false;
    if (::syscall(SYS_setresuid, identity.uid, identity.uid, identity.uid) != 0) return false;
    return ::geteuid() == identity.uid && ::getegid() == identity.gid;
}

}  // namespace

void CloseDescriptorsExcept(const int* keep, std::size_t count) noexcept {
    unsigned first = 3;
    // The kept descriptors in ascending order, without allocating: a few passes over a short list.
    for (;;) {
        int next = -1;
        for (std::size_t i = 0; i < count; ++i)
            if (keep[i] >= static_cast<int>(first) && (next < 0 || keep[i] < next)) next = keep[i];
        if (next < 0) break;
        CloseRange(first, static_cast<unsigned>(next) - 1);
        first = static_cast<unsigned>(next) + 1;
    }
    CloseRange(first, ~0u);
}

ChildOutcome RunAsUser(const ChildIdentity& identity, const int* keep, std::size_t keepCount, int (*work)(void*),
                       void* argument, int& result) noexcept {
    // The child's answer: whether it took the identity, then the work's result.
    struct Answer {
        int taken;
        int result;
    };
    static constexpr std::size_t MostKept = 8;
    if (keepCount > MostKept) {
        result = EINVAL;
        return ChildOutcome::NotRun;
    }
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        result = errno;
        return ChildOutcome::NotRun;
    }
    int kept[MostKept + 1];
    for (std::size_t i = 0; i < keepCount; ++i) kept[i] = keep[i];
    kept[keepCount] = channel[1];
    const pid_t child = ::fork();
    if (child < 0) {
        result = errno;
        ::close(channel[0]);
        ::close(channel[1]);
        return ChildOutcome::NotRun;
    }
    if (child == 0) {
        CloseDescriptorsExcept(kept, keepCount + 1);
        Answer answer{0, 0};
        if (TakeIdentity(identity)) {
            answer.taken = 1;
            answer.result = work(argument);
        }
        ssize_t ignored = ::write(channel[1], &answer, sizeof answer);
        static_cast<void>(ignored);
        ::_exit(0);
    }
    ::close(channel[1]);
    Answer answer{0, 0};
    std::size_t received = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&answer);
    while (received < sizeof answer) {
        const ssize_t read = ::read(channel[0], bytes + received, sizeof answer - received);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        received += static_cast<std::size_t>(read);
    }
    ::close(channel[0]);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (received != sizeof answer) {
        result = ECHILD;
        return ChildOutcome::NotRun;
    }
    if (!answer.taken) return ChildOutcome::IdentityRefused;
    result = answer.result;
    return ChildOutcome::Done;
}

}  // namespace ProcessHelper
