#include "FileSystemHelper/OpensAsUser.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace FileSystemHelper {

namespace {

// The calling thread's user, while an OpensAsUser lives on it, and the access it was given.
thread_local std::optional<OpensAsUser::Identity> threadUser;
thread_local std::optional<UserAccess> threadAccess;

// Raw system calls change the calling thread alone; the C library's setgroups changes every thread of the process.
bool SetThreadGroups(const std::vector<gid_t>& groups) {
    return ::syscall(SYS_setgroups, groups.size(), groups.data()) == 0;
}

// setfsuid and setfsgid answer the previous value whether or not they changed it; asking again with -1 tells.
bool TakesFileSystemIdentity(uid_t uid, gid_t gid) {
    const long previousGid = ::syscall(SYS_setfsgid, gid);
    const bool gidTaken = ::syscall(SYS_setfsgid, static_cast<gid_t>(-1)) == static_cast<long>(gid);
    const long previousUid = ::syscall(SYS_setfsuid, uid);
    const bool uidTaken = ::syscall(SYS_setfsuid, static_cast<uid_t>(-1)) == static_cast<long>(uid);
    ::syscall(SYS_setfsuid, previousUid);
    ::syscall(SYS_setfsgid, previousGid);
    return gidTaken && uidTaken;
}

}  // namespace

OpensAsUser::OpensAsUser(const std::optional<UserAccess>& user) {
    if (!user || threadUser) return;
    const long count = ::syscall(SYS_getgroups, 0, nullptr);
    if (count >= 0) {
        groups_.resize(static_cast<std::size_t>(count));
        if (::syscall(SYS_getgroups, count, groups_.data()) != count) groups_.clear();
    }
    const std::vector<gid_t> userGroups(user->groups.begin(), user->groups.end());
    Identity identity;
    identity.uid = user->uid;
    identity.gid = user->gid;
    identity.refused = count < 0 || !SetThreadGroups(userGroups) || !TakesFileSystemIdentity(user->uid, user->gid);
    threadUser = identity;
    threadAccess = user;
    active_ = true;
}

OpensAsUser::~OpensAsUser() {
    if (!active_) return;
    SetThreadGroups(groups_);
    threadUser.reset();
    threadAccess.reset();
}

bool OpensAsUser::Active() { return threadUser.has_value(); }

bool OpensAsUser::RefusedToUser(int error) { return threadUser && (error == EACCES || error == EPERM); }

std::optional<OpensAsUser::Identity> OpensAsUser::Current() { return threadUser; }

std::optional<UserAccess> OpensAsUser::Access() { return threadAccess; }

}  // namespace FileSystemHelper
