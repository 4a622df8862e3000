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
    return OpenLooked(OpenPlaced(path, place, O_PATH), opening);
}

OpenedObject OpenObjectBelow(int folder, const std::string& relative, Opening opening) {
    return OpenLooked(OpenBelow(folder, relative, O_PATH), opening);
}

Descriptor OpenRegularFileForReading(const std::string& path, const ObjectPlace& place) {
    OpenedObject object = OpenObject(path, place, Opening::File);
    if (!object.descriptor.Valid()) {
        errno = object.error;
        return Descriptor();
    }
    return std::move(object.descriptor);
}

}  // namespace FileSystemHelper
