/*
 * Reads a file's identity with one statx call, either by name in a folder or from an open
 * descriptor.
 */
#include "FileIdentityOf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace CorvaneScanner {
namespace Detail {

bool LookAtFile(int folder, const char* name, int flags, CorvaneScannerHistory::FileIdentity& identity, bool& regular) {
    struct statx status {};
    // On failure the output parameters are left untouched. Looking at an automount point does not
    // trigger the mount.
    if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_INO | STATX_BTIME | STATX_CTIME, &status) != 0)
        return false;
    // The returned mask tells whether the file system supplied a birth time; asking for it is no
    // guarantee.
    const bool born = (status.stx_mask & STATX_BTIME) != 0;
    const statx_timestamp& time = born ? status.stx_btime : status.stx_ctime;
    identity.Device = ::makedev(status.stx_dev_major, status.stx_dev_minor);
    identity.Inode = status.stx_ino;
    identity.Kind =
        born ? CorvaneScannerHistory::FileIdentity::BirthTime : CorvaneScannerHistory::FileIdentity::ChangeTime;
    // Nanoseconds since the epoch: 5 s and 7 ns give 5000000007.
    identity.Stamp = static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
    regular = S_ISREG(status.stx_mode);
    return true;
}

CorvaneScannerHistory::FileIdentity FileIdentityOf(int file) {
    CorvaneScannerHistory::FileIdentity identity;
    bool regular = false;
    // An empty name with AT_EMPTY_PATH makes statx look at the descriptor itself.
    if (!LookAtFile(file, "", AT_EMPTY_PATH, identity, regular)) return CorvaneScannerHistory::FileIdentity();
    return identity;
}

}  // namespace Detail
}  // namespace CorvaneScanner
