#include "HeldFile.h"

#include "FileSystemHelper/AsUser.h"
#include "FileSystemHelper/OpenObject.h"
#include "FileSystemHelper/OpensAsUser.h"
#include "FileSystemHelper/UserAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

namespace ScanEngine {

namespace {

// The folder that holds the path's last entry, reached without following a link in any component (the one open
// function's walk), and the entry's name in it. An invalid descriptor when a folder on the way is missing, not a
// folder or a link, or the path names no entry (empty, or ending in '/'), or is relative: it would lead wherever the
// host process's working folder happens to be (a name such as "<System>" names no file at all).
UniqueFd OpenFolderOf(const std::string& path, std::string& name) {
    if (path.empty() || path.front() != '/' || path.back() == '/') return UniqueFd();
    const std::size_t slash = path.find_last_of('/');
    name = path.substr(slash + 1);
    std::string folder = path.substr(0, slash);
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return UniqueFd(FileSystemHelper::OpenWithoutLinks(folder.empty() ? "/" : folder, O_PATH | O_DIRECTORY).Release());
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
    // Looked at first and opened only when it is what may be scanned, through the very descriptor looked at: a FIFO
    // or a device put at the name is never opened.
    FileSystemHelper::OpenedObject entry = FileSystemHelper::OpenObjectBelow(
        folder.Get(), name,
        allowBlockDevice ? FileSystemHelper::Opening::FileOrBlockDevice : FileSystemHelper::Opening::File);
    if (!entry.descriptor.Valid()) {
        const bool scannable = S_ISREG(entry.status.st_mode) || (allowBlockDevice && S_ISBLK(entry.status.st_mode));
        return entry.looked && !scannable ? Opening::NotRegular : Opening::Failed;
    }
    UniqueFd opened(entry.descriptor.Release());
    const struct stat& status = entry.status;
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
    // For a user: a file of another owner with other names is not the user's to take away, and the entry goes only
    // where the user's own removal would be allowed.
    if (const std::optional<FileSystemHelper::UserAccess> user = FileSystemHelper::OpensAsUser::Access()) {
        struct stat status {};
        if (::fstat(file_.Get(), &status) != 0) return Removal::Failed;
        if (!FileSystemHelper::MayTakeAwayFor(user->uid, status.st_uid, static_cast<std::uint64_t>(status.st_nlink)))
            return Removal::NotPermitted;
    }
    const FileSystemHelper::AsUser span;
    if (span.Refused()) return Removal::NotPermitted;
    if (::unlinkat(folder_.Get(), name_.c_str(), 0) == 0) return Removal::Removed;
    return FileSystemHelper::OpensAsUser::RefusedToUser(errno) ? Removal::NotPermitted : Removal::Failed;
}

}  // namespace ScanEngine
