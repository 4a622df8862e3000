#include "FileSystemHelper/AsUser.h"

#include "FileSystemHelper/OpensAsUser.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace FileSystemHelper {

AsUser::AsUser() {
    const std::optional<OpensAsUser::Identity> identity = OpensAsUser::Current();
    if (!identity) return;
    if (identity->refused) {
        refused_ = true;
        return;
    }
    gid_ = ::syscall(SYS_setfsgid, identity->gid);
    uid_ = ::syscall(SYS_setfsuid, identity->uid);
    switched_ = true;
}

AsUser::~AsUser() {
    if (!switched_) return;
    const int error = errno;
    ::syscall(SYS_setfsuid, uid_);
    ::syscall(SYS_setfsgid, gid_);
    errno = error;
}

}  // namespace FileSystemHelper
