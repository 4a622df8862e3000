#include "Reserve.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace CorvaneScannerHistory {
namespace Detail {

bool Reserve::Keep() {
    const std::lock_guard<std::mutex> lock(mutex_);
    struct stat existing {};
    if (::lstat(file_.c_str(), &existing) == 0) return S_ISREG(existing.st_mode);
    // The history's folder is the service's own (root's, 0755): a new file, never a link followed.
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // Allocated, not a hole: the blocks are what is given back.
    const bool kept = ::posix_fallocate(fd, 0, Bytes) == 0;
    ::close(fd);
    if (!kept) ::unlink(file_.c_str());
    return kept;
}

bool Reserve::Release() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return ::unlink(file_.c_str()) == 0;
}

}  // namespace Detail
}  // namespace CorvaneScannerHistory
