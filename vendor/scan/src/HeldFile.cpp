#include "HeldFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace ScanEngine {

namespace {

// Walks the folders of path, each opened without following a link, and gives the last one with the name of the
// entry in it. An invalid descriptor when a folder on the way is missing, not a folder or a link, or the path
// names no entry (empty, or ending in '/'), or is relative: it would lead wherever the host process's working
// folder happens to be (a name such as "<System>" names no file at all).
UniqueFd OpenFolderOf(const std::string& path, std::string& name) {
    if (path.empty() || path.front() != '/' || path.back() == '/') return UniqueFd();
    std::vector<std::string> components;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = path.find('/', start);
        const std::size_t stop = end == std::string::npos ? path.size() : end;
        if (stop > start) components.push_back(path.substr(start, stop - start));
        start = stop + 1;
    }
    if (components.empty()) return UniqueFd();
    UniqueFd folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t i = 0; folder.Valid() && i + 1 < components.size(); ++i)
        folder = UniqueFd(::openat(folder.Get(), components[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    name = components.back();
    return folder;
}

bool SameObject(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

HeldFile::Opening HeldFile::Open(const std::string& path, bool allowBlockDevice, HeldFile& file) {
    std::string name;
    UniqueFd folder = OpenFolderOf(path, name);
    if (!folder.Valid()) {
        // A path ending in '/' names a folder; everything else here failed on the way.
        return !path.empty() && path.back() == '/' ? Opening::NotRegular : Opening::Failed;
    }
    struct stat entry {};
    if (::fstatat(folder.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return Opening::Failed;
    const bool scannable = S_ISREG(entry.st_mode) || (allowBlockDevice && S_ISBLK(entry.st_mode));
    if (!scannable) return Opening::NotRegular;
    UniqueFd opened(::openat(folder.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!opened.Valid()) return Opening::Failed;
    struct stat status {};
    // The entry may have been swapped between the look and the open.
    if (::fstat(opened.Get(), &status) != 0 || !SameObject(status, entry) ||
        (status.st_mode & S_IFMT) != (entry.st_mode & S_IFMT))
        return Opening::Failed;
    file.folder_ = std::move(folder);
    file.file_ = std::move(opened);
    file.name_ = std::move(name);
    file.device_ = status.st_dev;
    file.inode_ = status.st_ino;
    return Opening::Opened;
}

bool HeldFile::Adopt(int descriptor, const std::string& path, HeldFile& file) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    std::string name;
    UniqueFd folder = OpenFolderOf(path, name);
    if (!folder.Valid()) return false;
    struct stat entry {};
    if (::fstatat(folder.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !SameObject(entry, status))
        return false;
    UniqueFd copy(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
    if (!copy.Valid()) return false;
    file.folder_ = std::move(folder);
    file.file_ = std::move(copy);
    file.name_ = std::move(name);
    file.device_ = status.st_dev;
    file.inode_ = status.st_ino;
    return true;
}

bool HeldFile::StillAt(const std::string& path) const {
    if (!folder_.Valid()) return false;
    std::string name;
    const UniqueFd folder = OpenFolderOf(path, name);
    struct stat now {};
    struct stat held {};
    if (!folder.Valid() || name != name_ || ::fstat(folder.Get(), &now) != 0 || ::fstat(folder_.Get(), &held) != 0 ||
        !SameObject(now, held))
        return false;
    struct stat entry {};
    return ::fstatat(folder_.Get(), name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && entry.st_dev == device_ &&
           entry.st_ino == inode_;
}

HeldFile::Removal HeldFile::Remove(const std::string& path) const {
    if (!StillAt(path)) return Removal::Changed;
    return ::unlinkat(folder_.Get(), name_.c_str(), 0) == 0 ? Removal::Removed : Removal::Failed;
}

}  // namespace ScanEngine
