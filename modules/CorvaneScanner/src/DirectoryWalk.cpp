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

// The entries of a folder looked at together.
constexpr std::size_t ChunkEntries = 256;

struct Entry {
    std::string name;
    unsigned char type = DT_UNKNOWN;
    DirectoryWalk::Kind kind = DirectoryWalk::Kind::Other;
    ObjectIdentity identity;
    int error = 0;  // the look's, when it failed
};

// The entries of a chunk, whose names keep their room from one chunk to the next.
class Chunk {
  public:
    void clear() { size_ = 0; }
    std::size_t size() const { return size_; }
    Entry& Next() {
        if (size_ == entries_.size()) entries_.emplace_back();
        return entries_[size_++];
    }
    Entry* begin() { return entries_.data(); }
    Entry* end() { return entries_.data() + size_; }
    const Entry* begin() const { return entries_.data(); }
    const Entry* end() const { return entries_.data() + size_; }

  private:
    std::vector<Entry> entries_;
    std::size_t size_ = 0;
};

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
    // Kept for the whole walk, so an entry's path and place reuse the room the entries before them made.
    Chunk chunk;
    std::string path;
    ObjectPlace place;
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
        bool listed = false;
        while (!listed && !visitor.stopped()) {
            // A chunk of the folder's entries at a time: the looks at its folders (whose own identity tells whether
            // each is a mount point) are made under one span of the caller's identity, and only then is the visitor
            // told of them, outside it.
            chunk.clear();
            while (chunk.size() < ChunkEntries) {
                errno = 0;
                const dirent* entry = ::readdir(listing);
                if (!entry) {
                    if (errno != 0) visitor.accessError(ErrorText(folder.path, errno));
                    listed = true;
                    break;
                }
                const char* name = entry->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
                Entry& taken = chunk.Next();
                taken.name.assign(name);
                taken.type = entry->d_type;
                taken.identity.device = folder.identity.device;
                taken.identity.inode = entry->d_ino;
                taken.identity.mountId = 0;
                taken.error = 0;
            }
            {
                const AsCaller span;
                for (Entry& entry : chunk) {
                    switch (entry.type) {
                        case DT_REG:
                            entry.kind = Kind::RegularFile;
                            break;
                        case DT_LNK:
                            entry.kind = Kind::Link;
                            break;
                        case DT_DIR:
                        case DT_UNKNOWN:
                            if (!Look(folderFd, entry.name.c_str(), entry.kind, entry.identity)) entry.error = errno;
                            break;
                        default:
                            entry.kind = Kind::Other;
                            break;
                    }
                }
            }
            for (const Entry& entry : chunk) {
                if (visitor.stopped()) {
                    listed = true;
                    break;
                }
                path.assign(folder.path);
                if (path.empty() || path.back() != '/') path += '/';
                path += entry.name;
                if (entry.error != 0) {
                    ReportUnopened(visitor, path, entry.error);
                    continue;
                }
                switch (entry.kind) {
                    case Kind::Folder: {
                        if (!SameMount(entry.identity, folder.boundary)) {
                            static const std::string why = "another file system is mounted there";
                            if (visitor.mountPoint)
                                visitor.mountPoint(path, why);
                            else
                                visitor.accessError(path + ": mount point, not entered");
                            break;
                        }
                        Folder sub{path, entry.identity, folder.boundary, ObjectPlace{below.folder, prefix + entry.name}};
                        if (visitor.subFolder(sub) == SubFolderDecision::Enter) pending.push_back(std::move(sub));
                        break;
                    }
                    case Kind::RegularFile:
                        place.folder = below.folder;
                        place.relative.assign(prefix).append(entry.name);
                        visitor.file(path, entry.identity, place);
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
        }
        ::closedir(listing);
        // The folder is let go once nothing below it waits.
        place.folder.reset();
    }
}

}  // namespace Detail
}  // namespace CorvaneScanner
