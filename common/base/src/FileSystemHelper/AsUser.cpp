#include "FileSystemHelper/AsUser.h"

#include "FileSystemHelper/OpensAsUser.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace FileSystemHelper {

namespace {

// Whether an AsUser on the calling thread holds the user's identity now: one made inside it finds the identity taken
// and leaves it to the outer one.
thread_local bool identityTaken = false;

}  // namespace

AsUser::AsUser() {
    if (identityTaken) return;
    const std::optional<OpensAsUser::Identity> identity = OpensAsUser::Current();
    if (!identity) return;
    if (identity->refused) {
        refused_ = true;
        return;
    }
    gid_ = ::syscall(SYS_setfsgid, identity->gid);
    uid_ = ::syscall(SYS_setfsuid, identity->uid);
    switched_ = true;
    identityTaken = true;
}

AsUser::~AsUser() {
    if (!switched_) return;
    const int error = errno;
    ::syscall(SYS_setfsuid, uid_);
    ::syscall(SYS_setfsgid, gid_);
    identityTaken = false;
    errno = error;
}

}  // namespace FileSystemHelper
