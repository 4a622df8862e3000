#include "FileAccess.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

namespace CorvaneScanner {
namespace Detail {

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

namespace {

// Without openat2 (an older kernel, or a sandbox that refuses it) the path is walked one folder at a time.
std::atomic<bool> openat2Missing{false};

UniqueFd OpenByComponents(const std::string& path, int flags) {
    std::vector<std::string> components;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = path.find('/', start);
        const std::size_t stop = end == std::string::npos ? path.size() : end;
        if (stop > start) components.push_back(path.substr(start, stop - start));
        start = stop + 1;
    }
    if (components.empty()) return UniqueFd(::open(path.empty() ? "." : path.c_str(), flags | O_CLOEXEC));
    UniqueFd folder(::open(!path.empty() && path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t i = 0; folder.Valid() && i + 1 < components.size(); ++i)
        folder = UniqueFd(::openat(folder.Get(), components[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid()) return UniqueFd();
    return UniqueFd(::openat(folder.Get(), components.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

UniqueFd OpenWithoutLinks(const std::string& path, int flags) {
    if (!openat2Missing.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        long fd;
        do {
            fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof(how));
        } while (fd < 0 && errno == EAGAIN);
        if (fd >= 0) return UniqueFd(static_cast<int>(fd));
        if (errno != ENOSYS && errno != EPERM) return UniqueFd();
        openat2Missing.store(true, std::memory_order_relaxed);
    }
    return OpenByComponents(path, flags);
}

UniqueFd OpenRegularFileForReading(const std::string& path) {
    UniqueFd file = OpenWithoutLinks(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (!file.Valid()) return file;
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) return UniqueFd();
    if (!S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return UniqueFd();
    }
    return file;
}

}  // namespace Detail
}  // namespace CorvaneScanner
