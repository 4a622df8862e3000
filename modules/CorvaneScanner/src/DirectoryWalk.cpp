#include "DirectoryWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace CorvaneScanner {
namespace Detail {

namespace {

std::string ErrorText(const std::string& path, int error) { return path + ": " + std::strerror(error); }

DirectoryWalk::Kind KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return DirectoryWalk::Kind::Folder;
    if (S_ISREG(mode)) return DirectoryWalk::Kind::RegularFile;
    if (S_ISLNK(mode)) return DirectoryWalk::Kind::Link;
    return DirectoryWalk::Kind::Other;
}

bool Look(int folder, const char* name, DirectoryWalk::Kind& kind, ObjectIdentity& identity) {
    struct statx status {};
    const AsCaller caller;
    if (caller.Refused()) {
        errno = EACCES;
        return false;
    }
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO | STATX_MNT_ID, &status) !=
        0)
        return false;
    kind = KindOf(status.stx_mode);
    identity.device = ::makedev(status.stx_dev_major, status.stx_dev_minor);
    identity.inode = status.stx_ino;
    identity.mountId = (status.stx_mask & STATX_MNT_ID) ? status.stx_mnt_id : 0;
    return true;
}

// The folder descriptors the walks of the process hold, and how many they may.
std::atomic<long> heldFolders{0};
std::atomic<long> budgetForTesting{0};

long HeldFoldersBudget() {
    const long forTesting = budgetForTesting.load();
    if (forTesting > 0) return forTesting;
    // A quarter of the descriptor limit leaves the rest to the engine, the databases and the connections.
    static const long budget = [] {
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 256L;
        return std::min<long>(16384, std::max<long>(64, static_cast<long>(limit.rlim_cur / 4)));
    }();
    return budget;
}

std::shared_ptr<const UniqueFd> Hold(UniqueFd descriptor) {
    ++heldFolders;
    return std::shared_ptr<const UniqueFd>(new UniqueFd(std::move(descriptor)), [](const UniqueFd* held) {
        delete held;
        --heldFolders;
    });
}

// What the walk's caller may not open is only counted, never named in an error; anything else is an access error.
void ReportUnopened(const DirectoryWalk::Visitor& visitor, const std::string& path, int error) {
    if (visitor.notReadable && OpensAsCaller::RefusedToCaller(error))
        visitor.notReadable();
    else
        visitor.accessError(ErrorText(path, error));
}

std::string Join(const std::string& folder, const char* name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

}  // namespace

bool DirectoryWalk::Classify(const std::string& path, Kind& kind, ObjectIdentity& identity) {
    if (Look(AT_FDCWD, path.c_str(), kind, identity)) return true;
    if (errno != ENAMETOOLONG) return false;
    // Too long to resolve in one call: looked at in its folder, opened a folder at a time.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::size_t slash = trimmed.find_last_of('/');
    if (slash == std::string::npos) return false;
    const UniqueFd folder = OpenWithoutLinks(slash == 0 ? "/" : trimmed.substr(0, slash), O_PATH | O_DIRECTORY);
    return folder.Valid() && Look(folder.Get(), trimmed.c_str() + slash + 1, kind, identity);
}

bool DirectoryWalk::SameMount(const ObjectIdentity& identity, const ObjectIdentity& boundary) {
    if (identity.mountId != 0 && boundary.mountId != 0) return identity.mountId == boundary.mountId;
    return identity.device == boundary.device;
}

void DirectoryWalk::HeldFoldersBudgetForTesting(long budget) { budgetForTesting = budget; }

long DirectoryWalk::HeldFoldersForTesting() { return heldFolders.load(); }

void DirectoryWalk::Walk(const Folder& top, const Visitor& visitor) {
    std::vector<Folder> pending{top};
    while (!pending.empty()) {
        if (visitor.stopped()) return;
        Folder folder = std::move(pending.back());
        pending.pop_back();

        OpenedObject entered = OpenObject(folder.path, folder.place, Opening::Folder);
        UniqueFd descriptor = std::move(entered.descriptor);
        if (!descriptor.Valid()) {
            ReportUnopened(visitor, folder.path, entered.error);
            continue;
        }
        const struct stat& opened = entered.status;
        if (opened.st_dev != folder.identity.device || opened.st_ino != folder.identity.inode) {
            // Not the folder the walk saw: it was swapped meanwhile.
            visitor.accessError(ErrorText(folder.path, ESTALE));
            continue;
        }
        // What lies below is reached through this folder, held open while anything below waits; past the budget,
        // through the names below the folder this one was reached from.
        ObjectPlace below;
        std::string prefix;
        if (!folder.place.folder || heldFolders.load() < HeldFoldersBudget()) {
            below.folder = Hold(std::move(descriptor));
        } else {
            below.folder = folder.place.folder;
            prefix = folder.place.relative + "/";
        }
        // The folder above is let go as soon as nothing else waits on it.
        folder.place = ObjectPlace();
        const int listingFd =
            descriptor.Valid() ? descriptor.Release() : ::fcntl(below.folder->Get(), F_DUPFD_CLOEXEC, 0);
        DIR* listing = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr;
        if (!listing) {
            const int error = errno;
            if (listingFd >= 0) ::close(listingFd);
            visitor.accessError(ErrorText(folder.path, error));
            continue;
        }
        const int folderFd = ::dirfd(listing);
        for (;;) {
            if (visitor.stopped()) break;
            errno = 0;
            const dirent* entry = ::readdir(listing);
            if (!entry) {
                if (errno != 0) visitor.accessError(ErrorText(folder.path, errno));
                break;
            }
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            const std::string path = Join(folder.path, name);

            Kind entryKind = Kind::Other;
            ObjectIdentity identity;
            identity.device = folder.identity.device;
            identity.inode = entry->d_ino;
            switch (entry->d_type) {
                case DT_REG:
                    entryKind = Kind::RegularFile;
                    break;
                case DT_LNK:
                    entryKind = Kind::Link;
                    break;
                case DT_DIR:
                case DT_UNKNOWN:
                    // A folder's own identity tells whether it is a mount point.
                    if (!Look(folderFd, name, entryKind, identity)) {
                        ReportUnopened(visitor, path, errno);
                        continue;
                    }
                    break;
                default:
                    entryKind = Kind::Other;
                    break;
            }

            switch (entryKind) {
                case Kind::Folder: {
                    if (!SameMount(identity, folder.boundary)) {
                        static const std::string why = "another file system is mounted there";
                        if (visitor.mountPoint)
                            visitor.mountPoint(path, why);
                        else
                            visitor.accessError(path + ": mount point, not entered");
                        break;
                    }
                    Folder sub{path, identity, folder.boundary, ObjectPlace{below.folder, prefix + name}};
                    if (visitor.subFolder(sub) == SubFolderDecision::Enter) pending.push_back(std::move(sub));
                    break;
                }
                case Kind::RegularFile:
                    visitor.file(path, identity, ObjectPlace{below.folder, prefix + name});
                    break;
                case Kind::Link:
                    visitor.link(path);
                    break;
                case Kind::Other:
                    // FIFOs, sockets and devices have no content to scan, and reading one could block.
                    break;
            }
            visitor.afterEntry();
        }
        ::closedir(listing);
    }
}

}  // namespace Detail
}  // namespace CorvaneScanner
