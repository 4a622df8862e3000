#pragma once

#include <cstddef>

namespace ProcessHelper {

// For a child forked without exec, before it touches a file: closes every descriptor from 3 up except those
// named. A descriptor the child inherits keeps its object alive as long as the child runs; an inherited
// fanotify group would outlive a dead service, and the child's own opens would then wait on it forever.
// Uses only system calls, so a forked child of a threaded process may call it.
void CloseDescriptorsExcept(const int* keep, std::size_t count) noexcept;

// The user a forked child acts as: user, group and supplementary groups.
struct ChildIdentity {
    unsigned uid = 0;
    unsigned gid = 0;
    const unsigned* groups = nullptr;
    std::size_t groupCount = 0;
};

enum class ChildOutcome {
    // The work ran as the identity; `result` is its answer.
    Done,
    // The child could not take the identity (a process that is not root acts only as its own user and group);
    // nothing ran.
    IdentityRefused,
    // No child could be forked or no answer came from it; `result` is the errno where one is known.
    NotRun,
};

// Runs work(argument) in a forked child that keeps only the descriptors named, has taken the identity (raw
// setgroups, setresgid and setresuid: the C library's wrappers coordinate every thread of the process, which in the
// child of a threaded process may wait for threads that exist only in the parent) and so acts with that user's
// access alone; its int answer comes back through a pipe, not the exit status, which a process that ignores SIGCHLD
// never sees. Everything the work needs must be made before: between the fork and its exit the child may only make
// system calls (another thread may have held the allocator's lock at the fork). The parent's own threads never
// change identity.
ChildOutcome RunAsUser(const ChildIdentity& identity, const int* keep, std::size_t keepCount, int (*work)(void*),
                       void* argument, int& result) noexcept;

}  // namespace ProcessHelper
