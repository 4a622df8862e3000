#include "FileSystemHelper/OpenObject.h"

#include "FileSystemHelper/AsUser.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

namespace FileSystemHelper {

namespace {

// Without openat2 (an older kernel, or a sandbox that refuses it) the path is walked one folder at a time.
std::atomic<bool> openat2Missing{false};

// openat2's OPENAT2_REGULAR (Linux 7.2 on): the kernel opens the object only when it is a regular file, looking at
// it in the same call, and answers EFTYPE for anything else without opening it. Older kernels refuse the flag
// (EINVAL), as this one refuses it beside O_DIRECTORY.
constexpr std::uint64_t OnlyRegular = 1ull << 32;
constexpr int NotARegularFile = 134;  // EFTYPE, also for a link at the name (O_NOFOLLOW)

// Asked once, of the root folder, which the flag refuses without opening it where the kernel has it.
bool KernelOpensOnlyRegular() {
    static const bool supported = [] {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(O_RDONLY | O_NONBLOCK | O_CLOEXEC) | OnlyRegular;
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, AT_FDCWD, "/", &how, sizeof(how));
        if (fd >= 0) ::close(static_cast<int>(fd));
        return fd < 0 && errno == NotARegularFile;
    }();
    return supported && !openat2Missing.load(std::memory_order_relaxed);
}

// Whether a relative path names ".." anywhere (told without taking it apart).
bool NamesParent(const std::string& relative) {
    for (std::size_t at = relative.find(".."); at != std::string::npos; at = relative.find("..", at + 1))
        if ((at == 0 || relative[at - 1] == '/') && (at + 2 == relative.size() || relative[at + 2] == '/'))
            return true;
    return false;
}

// A look or a folder, read only: such an open reaches no driver, pipe or socket, and makes nothing.
bool OpensNothingButAFolder(int flags) {
    if ((flags & (O_PATH | O_DIRECTORY)) == 0) return false;
    // O_TMPFILE holds O_DIRECTORY's bit: it is told by its own.
    return (flags & O_ACCMODE) == O_RDONLY && (flags & (O_CREAT | O_TRUNC | O_APPEND)) == 0 &&
           (flags & O_TMPFILE) != O_TMPFILE;
}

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

// One name opened below a folder without following it. A link where a folder is asked for fails with ENOTDIR; it is
// told as the link it is (ELOOP), as a link anywhere else on a path is.
Descriptor OpenName(int folder, const std::string& name, int flags) {
    Descriptor opened(::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.Valid() && errno == ENOTDIR) {
        struct stat status {};
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
            errno = ELOOP;
        else
            errno = ENOTDIR;
    }
    return opened;
}

Descriptor OpenNames(int folder, const std::vector<std::string>& names, int flags) {
    if (names.empty()) return Descriptor(::openat(folder, ".", flags | O_CLOEXEC));
    Descriptor current;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        current = OpenName(current.Valid() ? current.Get() : folder, names[i], O_PATH | O_DIRECTORY);
        if (!current.Valid()) return Descriptor();
    }
    return OpenName(current.Valid() ? current.Get() : folder, names.back(), flags);
}

Descriptor OpenByComponents(const std::string& path, int flags) {
    const std::vector<std::string> names = Names(path);
    if (names.empty()) return Descriptor(::open(path.empty() ? "." : path.c_str(), flags | O_CLOEXEC));
    const Descriptor start(::open(!path.empty() && path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!start.Valid()) return Descriptor();
    return OpenNames(start.Get(), names, flags);
}

Descriptor OpenWithoutLinksHere(const std::string& path, int flags) {
    if (!openat2Missing.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        long fd;
        do {
            fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof(how));
        } while (fd < 0 && errno == EAGAIN);
        if (fd >= 0) return Descriptor(static_cast<int>(fd));
        // The kernel resolves at most PATH_MAX bytes in one call; a deeper path is opened a folder at a time. A link
        // where a folder is asked for is ENOTDIR here: the walk a folder at a time tells it as the link it is.
        if (errno == ENAMETOOLONG || errno == ENOTDIR) return OpenByComponents(path, flags);
        if (errno != ENOSYS && errno != EPERM) return Descriptor();
        openat2Missing.store(true, std::memory_order_relaxed);
    }
    return OpenByComponents(path, flags);
}

Descriptor OpenBelowHere(int folder, const std::string& relative, int flags) {
    const std::vector<std::string> names = Names(relative);
    for (const std::string& name : names)
        if (name == "..") {
            errno = EINVAL;
            return Descriptor();
        }
    return OpenNames(folder, names, flags);
}

// The opens proper: only looks and folders, made with the thread's user identity when it has one.
template <class Open>
Descriptor WithUserIdentity(int flags, Open open) {
    if (!OpensNothingButAFolder(flags)) {
        errno = EINVAL;
        return Descriptor();
    }
    const AsUser identity;
    if (identity.Refused()) {
        errno = EACCES;
        return Descriptor();
    }
    return open();
}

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

OpenedObject OpenLooked(Descriptor looked, Opening opening) {
    if (!looked.Valid()) return Unopened(errno);
    OpenedObject object = OpenHeldObject(looked.Get(), opening);
    object.held = std::move(looked);
    return object;
}

// The look and the open in one call, where the kernel can make both: a regular file opened only when it is one
// (OPENAT2_REGULAR), a folder only when it is one (O_DIRECTORY; a file or a folder is looked at first), reached without a link in any component (below a
// held folder, and never out of it) and with the thread's user identity. Invalid whenever it did not open: whatever
// the reason (a FIFO, a link, a missing name, a file system that does not take the flag, a refused user), the look
// and the open apart tell it as they always have.
Descriptor OpenInOneCall(int folder, const std::string& path, Opening opening) {
    std::uint64_t flags;
    if (opening == Opening::Folder)
        flags = O_RDONLY | O_DIRECTORY | O_NONBLOCK;
    else if (opening == Opening::File && KernelOpensOnlyRegular())
        flags = static_cast<std::uint64_t>(O_RDONLY | O_NONBLOCK | O_NOCTTY) | OnlyRegular;
    else
        flags = 0;
    // Not tried (errno 0): a path only the walk a folder at a time knows how to take, or an opening it cannot make.
    if (flags == 0 || openat2Missing.load(std::memory_order_relaxed) || path.empty() ||
        (folder != AT_FDCWD && (path.front() == '/' || NamesParent(path)))) {
        errno = 0;
        return Descriptor();
    }
    const AsUser identity;
    if (identity.Refused()) {
        errno = EACCES;
        return Descriptor();
    }
    open_how how{};
    how.flags = flags | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | (folder != AT_FDCWD ? RESOLVE_BENEATH : 0);
    long fd;
    do {
        fd = ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof(how));
    } while (fd < 0 && errno == EAGAIN);
    return Descriptor(fd >= 0 ? static_cast<int>(fd) : -1);
}

// What OpenInOneCall opened, with its status; nothing when it did not open or its status cannot be had.
bool OpenedInOneCall(int folder, const std::string& path, Opening opening, OpenedObject& object) {
    Descriptor opened = OpenInOneCall(folder, path, opening);
    if (!opened.Valid() || ::fstat(opened.Get(), &object.status) != 0) return false;
    object.looked = true;
    object.kind = ObjectKindOf(object.status.st_mode);
    object.descriptor = std::move(opened);
    return true;
}

}  // namespace

Descriptor OpenWithoutLinks(const std::string& path, int flags) {
    return WithUserIdentity(flags, [&] { return OpenWithoutLinksHere(path, flags); });
}

Descriptor OpenBelow(int folder, const std::string& relative, int flags) {
    return WithUserIdentity(flags, [&] { return OpenBelowHere(folder, relative, flags); });
}

Descriptor OpenPlaced(const std::string& path, const ObjectPlace& place, int flags) {
    return WithUserIdentity(flags, [&] {
        if (place.folder && place.folder->Valid()) return OpenBelowHere(place.folder->Get(), place.relative, flags);
        return OpenWithoutLinksHere(path, flags);
    });
}

Descriptor OpenFolderAbove(int folder, int flags) {
    return WithUserIdentity(flags, [&] { return Descriptor(::openat(folder, "..", flags | O_DIRECTORY | O_CLOEXEC)); });
}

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
    } else if (S_ISBLK(object.status.st_mode) && Asks(opening, Opening::BlockDevice)) {
        flags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
    } else {
        if (opening == Opening::LookOnly) return object;
        if (object.kind == ObjectKind::Link)
            object.error = ELOOP;
        else if (!Asks(opening, Opening::File) && !Asks(opening, Opening::BlockDevice))
            object.error = ENOTDIR;
        else
            object.error = EINVAL;
        return object;
    }
    // The descriptor's own link leads to the very object it holds, whatever is at its path now; the open checks
    // the user's access to that object as an open by path would.
    const std::string self = "/proc/self/fd/" + std::to_string(held);
    const AsUser identity;
    if (identity.Refused()) {
        object.error = EACCES;
        return object;
    }
    object.descriptor = Descriptor(::open(self.c_str(), flags | O_CLOEXEC));
    if (!object.descriptor.Valid()) object.error = errno;
    return object;
}

OpenedObject OpenObject(const std::string& path, Opening opening) { return OpenObject(path, ObjectPlace(), opening); }

OpenedObject OpenObject(const std::string& path, const ObjectPlace& place, Opening opening) {
    OpenedObject object;
    const bool below = place.folder && place.folder->Valid();
    if (OpenedInOneCall(below ? place.folder->Get() : AT_FDCWD, below ? place.relative : path, opening, object))
        return object;
    return OpenLooked(OpenPlaced(path, place, O_PATH), opening);
}

OpenedObject OpenObjectBelow(int folder, const std::string& relative, Opening opening) {
    // Always the look and the open apart: its callers looked at the name already (a log's fstatat, a held object's
    // entry) and want what is opened to be the object the look below saw, whatever takes the name meanwhile.
    return OpenLooked(OpenBelow(folder, relative, O_PATH), opening);
}

Descriptor OpenRegularFileForReading(const std::string& path, const ObjectPlace& place) {
    // The kernel's look is the only one: the caller asks nothing of the file's status.
    const bool below = place.folder && place.folder->Valid();
    Descriptor opened = OpenInOneCall(below ? place.folder->Get() : AT_FDCWD, below ? place.relative : path,
                                      Opening::File);
    if (opened.Valid()) return opened;
    // What the look and the open apart would tell as well, told without them: nothing there or not the user's
    // (ENOENT, EACCES), a link on the way (ELOOP), a component that is no folder (ENOTDIR). Anything but a regular
    // file (EFTYPE: a link at the name is one too) is looked at, to be told as what it is.
    if (KernelOpensOnlyRegular()) {
        const int error = errno;
        if (error == ENOENT || error == EACCES || error == ELOOP || error == ENOTDIR) return Descriptor();
    }
    OpenedObject object = OpenLooked(OpenPlaced(path, place, O_PATH), Opening::File);
    if (!object.descriptor.Valid()) {
        errno = object.error;
        return Descriptor();
    }
    return std::move(object.descriptor);
}

}  // namespace FileSystemHelper
