#include "Restorer.h"

#include "FileSystem.h"
#include "ProcessHelper/ForkedChild.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace QuarantineStore {

namespace {

// Opens, creating it when missing, each folder below the one held (fork-safe). The descriptor of the last
// one, or -1 with `result` set.
int OpenOrCreateFolders(const std::vector<std::string>& folders, std::int32_t& result) {
    int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        result = ErrorFromErrno(errno);
        return -1;
    }
    for (const std::string& component : folders) {
        const char* name = component.c_str();
        int next = ::openat(folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT) {
            if (::mkdirat(folder, name, 0755) != 0 && errno != EEXIST) {
                result = ErrorFromErrno(errno);
                ::close(folder);
                return -1;
            }
            next = ::openat(folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            result = OpenError(folder, name, errno);
            ::close(folder);
            return -1;
        }
        ::close(folder);
        folder = next;
    }
    result = QUAR_ERROR_NONE;
    return folder;
}

bool WriteAll(int file, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(file, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::int32_t CopyOriginalBytes(RestorePlan& plan, int file) {
    std::uint64_t hash = Fnv1aStart;
    std::uint64_t done = 0;
    while (done < plan.header.length) {
        const std::uint64_t left = plan.header.length - done;
        const std::size_t wanted = left < plan.buffer.size() ? static_cast<std::size_t>(left) : plan.buffer.size();
        const ssize_t read =
            ::pread(plan.content, plan.buffer.data(), wanted, static_cast<off_t>(ContentHeaderSize + done));
        if (read < 0) {
            if (errno == EINTR) continue;
            return ErrorFromErrno(errno);
        }
        if (read == 0) return QUAR_ERROR_IO;  // the content file is shorter than its header says
        const auto size = static_cast<std::size_t>(read);
        Transform(plan.header.key, done, plan.buffer.data(), size);
        hash = Fnv1a(hash, plan.buffer.data(), size);
        if (!WriteAll(file, plan.buffer.data(), size)) return ErrorFromErrno(errno);
        done += size;
    }
    return hash == plan.header.hash ? QUAR_ERROR_NONE : QUAR_ERROR_IO;
}

std::int32_t FinishFile(const RestorePlan& plan, int file) {
    // Ownership first: giving a file away clears its set-id bits, which the mode then puts back.
    if (::geteuid() == 0 && ::fchown(file, plan.owner, plan.group) != 0) return ErrorFromErrno(errno);
    if (::fchmod(file, plan.mode) != 0) return ErrorFromErrno(errno);
    const struct timespec times[2] = {{0, UTIME_OMIT}, plan.modified};
    if (::futimens(file, times) != 0) return ErrorFromErrno(errno);
    if (::fsync(file) != 0) return ErrorFromErrno(errno);
    return QUAR_ERROR_NONE;
}

}  // namespace

std::int32_t WriteRestoredFile(RestorePlan& plan) noexcept {
    std::int32_t result = QUAR_ERROR_NONE;
    const int folder = OpenOrCreateFolders(plan.folders, result);
    if (folder < 0) return result;
    const char* name = plan.name.c_str();
    const int file = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (file < 0) {
        result = errno == EEXIST ? QUAR_ERROR_ALREADY_EXISTS : OpenError(folder, name, errno);
        ::close(folder);
        return result;
    }
    result = CopyOriginalBytes(plan, file);
    if (result == QUAR_ERROR_NONE) result = FinishFile(plan, file);
    if (::close(file) != 0 && result == QUAR_ERROR_NONE) result = ErrorFromErrno(errno);
    // The file was made by this call (O_EXCL), so removing a half-written one takes nothing of anyone else's.
    if (result != QUAR_ERROR_NONE) ::unlinkat(folder, name, 0);
    ::close(folder);
    return result;
}

std::int32_t CheckDestination(RestorePlan& plan) noexcept {
    int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return QUAR_ERROR_DESTINATION_REFUSED;
    std::int32_t result = QUAR_ERROR_NONE;
    bool missing = false;
    for (const std::string& component : plan.folders) {
        const int next = ::openat(folder, component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // A missing folder is made by the restore, in the last folder found; anything else is no way through.
            missing = errno == ENOENT;
            if (!missing) result = QUAR_ERROR_DESTINATION_REFUSED;
            break;
        }
        ::close(folder);
        folder = next;
    }
    // The real identity is the caller's in the child: the kernel's own check, with its read-only mounts and ACLs.
    if (result == QUAR_ERROR_NONE && ::faccessat(folder, ".", W_OK | X_OK, 0) != 0)
        result = QUAR_ERROR_DESTINATION_REFUSED;
    if (result == QUAR_ERROR_NONE && !missing) {
        struct stat entry {};
        if (::fstatat(folder, plan.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0)
            result = QUAR_ERROR_ALREADY_EXISTS;
        else if (errno != ENOENT)
            result = QUAR_ERROR_DESTINATION_REFUSED;
    }
    ::close(folder);
    return result;
}

namespace {

struct ChildJob {
    RestorePlan* plan;
    std::int32_t (*work)(RestorePlan&) noexcept;
};

int RunChildJob(void* argument) {
    const ChildJob& job = *static_cast<ChildJob*>(argument);
    return job.work(*job.plan);
}

// Runs the work in a child process that has taken the caller's identity (only a root store can take another
// user's; acting for anyone but itself is refused otherwise).
std::int32_t RunAsCaller(RestorePlan& plan, const QuarCaller& caller, const std::vector<gid_t>& groups,
                         std::int32_t (*work)(RestorePlan&) noexcept) {
    const ProcessHelper::ChildIdentity identity{caller.uid, caller.gid, groups.data(), groups.size()};
    ChildJob job{&plan, work};
    int result = 0;
    switch (ProcessHelper::RunAsUser(identity, &plan.content, 1, &RunChildJob, &job, result)) {
        case ProcessHelper::ChildOutcome::Done:
            return result;
        case ProcessHelper::ChildOutcome::IdentityRefused:
            return QUAR_ERROR_ACCESS_DENIED;
        case ProcessHelper::ChildOutcome::NotRun:
            break;
    }
    return result == ECHILD ? QUAR_ERROR_IO : ErrorFromErrno(result);
}

}  // namespace

std::int32_t RestoreAsCaller(RestorePlan& plan, const QuarCaller& caller, const std::vector<gid_t>& groups) {
    return RunAsCaller(plan, caller, groups, &WriteRestoredFile);
}

std::int32_t CheckDestinationAsCaller(RestorePlan& plan, const QuarCaller& caller, const std::vector<gid_t>& groups) {
    return RunAsCaller(plan, caller, groups, &CheckDestination);
}

namespace {

// The permission bits of the class the caller falls in (owner, group member, anyone else), by the same rule as
// the kernel's access check; root passes every check.
bool Permits(const QuarCaller& caller, const std::vector<gid_t>& groups, std::uint32_t owner, std::uint32_t group,
             std::uint32_t mode, mode_t ownerBit, mode_t groupBit, mode_t otherBit) {
    if (caller.uid == 0) return true;
    if (caller.uid == owner) return (mode & ownerBit) != 0;
    const bool member = caller.gid == group || std::find(groups.begin(), groups.end(), group) != groups.end();
    if (member) return (mode & groupBit) != 0;
    return (mode & otherBit) != 0;
}

}  // namespace

bool MayRead(const QuarCaller& caller, const std::vector<gid_t>& groups, std::uint32_t owner, std::uint32_t group,
             std::uint32_t mode) {
    return Permits(caller, groups, owner, group, mode, S_IRUSR, S_IRGRP, S_IROTH);
}

bool MaySearch(const QuarCaller& caller, const std::vector<gid_t>& groups, std::uint32_t owner, std::uint32_t group,
               std::uint32_t mode) {
    return Permits(caller, groups, owner, group, mode, S_IXUSR, S_IXGRP, S_IXOTH);
}

}  // namespace QuarantineStore
