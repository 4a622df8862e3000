#include "DirectoryWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO | STATX_MNT_ID, &status) !=
        0)
        return false;
    kind = KindOf(status.stx_mode);
    identity.device = ::makedev(status.stx_dev_major, status.stx_dev_minor);
    identity.inode = status.stx_ino;
    identity.mountId = (status.stx_mask & STATX_MNT_ID) ? status.stx_mnt_id : 0;
    return true;
}

bool SameMount(const ObjectIdentity& identity, const ObjectIdentity& boundary) {
    if (identity.device != boundary.device) return false;
    return identity.mountId == 0 || boundary.mountId == 0 || identity.mountId == boundary.mountId;
}

std::string Join(const std::string& folder, const char* name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

}  // namespace

bool DirectoryWalk::Classify(const std::string& path, Kind& kind, ObjectIdentity& identity) {
    return Look(AT_FDCWD, path.c_str(), kind, identity);
}

void DirectoryWalk::Walk(const Folder& top, const Visitor& visitor) {
    std::vector<Folder> pending{top};
    while (!pending.empty()) {
        if (visitor.stopped()) return;
        const Folder folder = std::move(pending.back());
        pending.pop_back();

        UniqueFd descriptor = OpenWithoutLinks(folder.path, O_RDONLY | O_DIRECTORY | O_NONBLOCK);
        if (!descriptor.Valid()) {
            visitor.accessError(ErrorText(folder.path, errno));
            continue;
        }
        struct stat opened {};
        if (::fstat(descriptor.Get(), &opened) != 0 || opened.st_dev != folder.identity.device ||
            opened.st_ino != folder.identity.inode) {
            // Not the folder the walk saw: it was swapped meanwhile.
            visitor.accessError(ErrorText(folder.path, ESTALE));
            continue;
        }
        DIR* listing = ::fdopendir(descriptor.Get());
        if (!listing) {
            visitor.accessError(ErrorText(folder.path, errno));
            continue;
        }
        const int folderFd = descriptor.Release();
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
                        visitor.accessError(ErrorText(path, errno));
                        continue;
                    }
                    break;
                default:
                    entryKind = Kind::Other;
                    break;
            }

            switch (entryKind) {
                case Kind::Folder: {
                    if (!SameMount(identity, folder.boundary)) break;
                    Folder sub{path, identity, folder.boundary};
                    if (visitor.subFolder(sub) == SubFolderDecision::Enter) pending.push_back(std::move(sub));
                    break;
                }
                case Kind::RegularFile:
                    visitor.file(path, identity);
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
