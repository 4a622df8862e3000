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

std::vector<std::string> Names(const std::string& path) {
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = path.find('/', start);
        const std::size_t stop = end == std::string::npos ? path.size() : end;
        if (stop > start) names.push_back(path.substr(start, stop - start));
        start = stop + 1;
    }
    return names;
}

UniqueFd OpenNames(int folder, const std::vector<std::string>& names, int flags) {
    if (names.empty()) return UniqueFd(::openat(folder, ".", flags | O_CLOEXEC));
    UniqueFd current;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        current = UniqueFd(::openat(current.Valid() ? current.Get() : folder, names[i].c_str(),
                                    O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!current.Valid()) return UniqueFd();
    }
    return UniqueFd(
        ::openat(current.Valid() ? current.Get() : folder, names.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
}

UniqueFd OpenByComponents(const std::string& path, int flags) {
    const std::vector<std::string> names = Names(path);
    if (names.empty()) return UniqueFd(::open(path.empty() ? "." : path.c_str(), flags | O_CLOEXEC));
    const UniqueFd start(::open(!path.empty() && path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!start.Valid()) return UniqueFd();
    return OpenNames(start.Get(), names, flags);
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
        // The kernel resolves at most PATH_MAX bytes in one call; a deeper path is opened a folder at a time.
        if (errno == ENAMETOOLONG) return OpenByComponents(path, flags);
        if (errno != ENOSYS && errno != EPERM) return UniqueFd();
        openat2Missing.store(true, std::memory_order_relaxed);
    }
    return OpenByComponents(path, flags);
}

UniqueFd OpenBelow(int folder, const std::string& relative, int flags) {
    const std::vector<std::string> names = Names(relative);
    for (const std::string& name : names)
        if (name == "..") {
            errno = EINVAL;
            return UniqueFd();
        }
    return OpenNames(folder, names, flags);
}

UniqueFd OpenPlaced(const std::string& path, const ObjectPlace& place, int flags) {
    if (place.folder && place.folder->Valid()) return OpenBelow(place.folder->Get(), place.relative, flags);
    return OpenWithoutLinks(path, flags);
}

UniqueFd OpenRegularFileForReading(const std::string& path, const ObjectPlace& place) {
    UniqueFd file = OpenPlaced(path, place, O_RDONLY | O_NONBLOCK | O_NOCTTY);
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
