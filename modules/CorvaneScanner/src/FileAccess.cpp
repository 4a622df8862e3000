#include "FileAccess.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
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

// The calling thread's caller, while an OpensAsCaller lives on it.
struct ThreadCaller {
    bool active = false;
    // The identity could not be taken: every open is refused.
    bool refused = false;
    uid_t uid = 0;
    gid_t gid = 0;
};
thread_local ThreadCaller threadCaller;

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

OpensAsCaller::OpensAsCaller(const Caller* caller) {
    if (!caller || threadCaller.active) return;
    const long count = ::syscall(SYS_getgroups, 0, nullptr);
    if (count >= 0) {
        groups_.resize(static_cast<std::size_t>(count));
        if (::syscall(SYS_getgroups, count, groups_.data()) != count) groups_.clear();
    }
    const std::vector<gid_t> callerGroups(caller->groups.begin(), caller->groups.end());
    threadCaller.active = true;
    threadCaller.uid = caller->uid;
    threadCaller.gid = caller->gid;
    threadCaller.refused =
        count < 0 || !SetThreadGroups(callerGroups) || !TakesFileSystemIdentity(caller->uid, caller->gid);
    active_ = true;
}

OpensAsCaller::~OpensAsCaller() {
    if (!active_) return;
    SetThreadGroups(groups_);
    threadCaller = ThreadCaller();
}

bool OpensAsCaller::Active() { return threadCaller.active; }

bool OpensAsCaller::RefusedToCaller(int error) { return threadCaller.active && (error == EACCES || error == EPERM); }

AsCaller::AsCaller() {
    if (!threadCaller.active) return;
    if (threadCaller.refused) {
        refused_ = true;
        return;
    }
    gid_ = ::syscall(SYS_setfsgid, threadCaller.gid);
    uid_ = ::syscall(SYS_setfsuid, threadCaller.uid);
    switched_ = true;
}

AsCaller::~AsCaller() {
    if (!switched_) return;
    const int error = errno;
    ::syscall(SYS_setfsuid, uid_);
    ::syscall(SYS_setfsgid, gid_);
    errno = error;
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

UniqueFd OpenWithoutLinksHere(const std::string& path, int flags) {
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

UniqueFd OpenBelowHere(int folder, const std::string& relative, int flags) {
    const std::vector<std::string> names = Names(relative);
    for (const std::string& name : names)
        if (name == "..") {
            errno = EINVAL;
            return UniqueFd();
        }
    return OpenNames(folder, names, flags);
}

// The opens proper, made with the thread's caller identity when it has one.
template <class Open>
UniqueFd WithCallerIdentity(Open open) {
    const AsCaller identity;
    if (identity.Refused()) {
        errno = EACCES;
        return UniqueFd();
    }
    return open();
}

}  // namespace

UniqueFd OpenWithoutLinks(const std::string& path, int flags) {
    return WithCallerIdentity([&] { return OpenWithoutLinksHere(path, flags); });
}

UniqueFd OpenBelow(int folder, const std::string& relative, int flags) {
    return WithCallerIdentity([&] { return OpenBelowHere(folder, relative, flags); });
}

UniqueFd OpenPlaced(const std::string& path, const ObjectPlace& place, int flags) {
    return WithCallerIdentity([&] {
        if (place.folder && place.folder->Valid()) return OpenBelowHere(place.folder->Get(), place.relative, flags);
        return OpenWithoutLinksHere(path, flags);
    });
}

namespace {

ObjectKind ObjectKindOf(mode_t mode) {
    if (S_ISREG(mode)) return ObjectKind::RegularFile;
    if (S_ISDIR(mode)) return ObjectKind::Folder;
    if (S_ISLNK(mode)) return ObjectKind::Link;
    return ObjectKind::Other;
}

bool Asks(Opening opening, Opening kind) { return (static_cast<unsigned>(opening) & static_cast<unsigned>(kind)) != 0; }

OpenedObject Unopened(int error) {
    OpenedObject object;
    object.error = error;
    return object;
}

}  // namespace

OpenedObject OpenHeldObject(int held, Opening opening) {
    OpenedObject object;
    if (held < 0) return Unopened(EBADF);
    if (::fstat(held, &object.status) != 0) return Unopened(errno);
    object.looked = true;
    object.kind = ObjectKindOf(object.status.st_mode);
    int flags = 0;
    if (object.kind == ObjectKind::RegularFile && Asks(opening, Opening::File)) {
        flags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
    } else if (object.kind == ObjectKind::Folder && Asks(opening, Opening::Folder)) {
        flags = O_RDONLY | O_DIRECTORY | O_NONBLOCK;
    } else {
        if (opening == Opening::LookOnly) return object;
        if (object.kind == ObjectKind::Link)
            object.error = ELOOP;
        else if (!Asks(opening, Opening::File))
            object.error = ENOTDIR;
        else
            object.error = EINVAL;
        return object;
    }
    // The descriptor's own link leads to the very object it holds, whatever is at its path now; the open checks
    // the caller's access to that object as an open by path would.
    const std::string self = "/proc/self/fd/" + std::to_string(held);
    object.descriptor = WithCallerIdentity([&] { return UniqueFd(::open(self.c_str(), flags | O_CLOEXEC)); });
    if (!object.descriptor.Valid()) object.error = errno;
    return object;
}

namespace {

OpenedObject OpenLooked(UniqueFd looked, Opening opening) {
    if (!looked.Valid()) return Unopened(errno);
    OpenedObject object = OpenHeldObject(looked.Get(), opening);
    object.held = std::move(looked);
    return object;
}

}  // namespace

OpenedObject OpenObject(const std::string& path, const ObjectPlace& place, Opening opening) {
    return OpenLooked(OpenPlaced(path, place, O_PATH), opening);
}

OpenedObject OpenObjectBelow(int folder, const std::string& relative, Opening opening) {
    return OpenLooked(OpenBelow(folder, relative, O_PATH), opening);
}

UniqueFd OpenRegularFileForReading(const std::string& path, const ObjectPlace& place) {
    OpenedObject object = OpenObject(path, place, Opening::File);
    if (!object.descriptor.Valid()) {
        errno = object.error;
        return UniqueFd();
    }
    return std::move(object.descriptor);
}

}  // namespace Detail
}  // namespace CorvaneScanner
