/*
 * Provides the path and descriptor steps that adding and restoring build on. A path is split by
 * SplitAbsolutePath, its folders are opened by OpenFolderChain, and the last entry is then handled
 * relative to that folder's descriptor, so that later changes to the path above it do not matter.
 * System errors become store results through ErrorFromErrno.
 */
#include "FileSystem.h"

#include "FileSystemHelper/OpenObject.h"
#include "VendorSdk/Quarantine.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace QuarantineStore {

std::int32_t ErrorFromErrno(int error) {
    switch (error) {
        // A failure that left no errno must still come out as an error.
        case 0:
            return QUAR_ERROR_IO;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return QUAR_ERROR_NOT_ENOUGH_SPACE;
        case ENOENT:
        case ENOTDIR:
            return QUAR_ERROR_NOT_FOUND;
        case EEXIST:
        case ENOTEMPTY:
            return QUAR_ERROR_ALREADY_EXISTS;
        case EACCES:
        case EPERM:
        case EROFS:
        case ELOOP:
        case ETXTBSY:
            return QUAR_ERROR_ACCESS_DENIED;
        case ENOMEM:
        case EMFILE:
        case ENFILE:
        case EAGAIN:
        case ENOBUFS:
            return QUAR_ERROR_NO_SYSTEM_RESOURCES;
        case EINVAL:
        case ENAMETOOLONG:
        case EISDIR:
            return QUAR_ERROR_INVALID_PARAMETER;
        default:
            return QUAR_ERROR_IO;
    }
}

bool SplitAbsolutePath(const std::string& path, std::vector<std::string>& folders, std::string& name) {
    folders.clear();
    name.clear();
    if (path.empty() || path.front() != '/' || path.back() == '/') return false;
    std::vector<std::string> components;
    for (std::size_t start = 1; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Repeated slashes give empty components, which are skipped: "/a//b" yields the folder "a"
        // and the name "b".
        if (end > start) {
            std::string component = path.substr(start, end - start);
            if (component == "." || component == "..") return false;
            components.push_back(std::move(component));
        }
        start = end + 1;
    }
    if (components.empty()) return false;
    name = std::move(components.back());
    components.pop_back();
    folders = std::move(components);
    return true;
}

UniqueFd OpenFolderChain(const std::vector<std::string>& folders, std::int32_t& result) {
    std::string path = "/";
    // Joins the folders again, "a" and "b" giving "/a/b". An empty list opens "/" itself.
    for (const std::string& folder : folders) path += (path.size() > 1 ? "/" : "") + folder;
    FileSystemHelper::Descriptor folder = FileSystemHelper::OpenWithoutLinks(path, O_PATH | O_DIRECTORY);
    if (!folder.Valid()) {
        // With no link followed, only a link on the way gives ELOOP.
        result = errno == ELOOP ? QUAR_ERROR_ACCESS_DENIED : ErrorFromErrno(errno);
        return UniqueFd();
    }
    result = QUAR_ERROR_NONE;
    return UniqueFd(folder.Release());
}

std::int32_t OpenError(int folder, const char* name, int error) {
    // Opening a link with O_DIRECTORY can report ENOTDIR, which alone would come out as not found;
    // hence this look at the entry itself.
    struct stat entry {};
    if (::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode))
        return QUAR_ERROR_ACCESS_DENIED;
    return ErrorFromErrno(error);
}

// Inode numbers are unique only within one device, so both have to match.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool MoveWithoutReplacing(int fromFolder, const char* fromName, int toFolder, const char* toName) {
    if (::renameat2(fromFolder, fromName, toFolder, toName, RENAME_NOREPLACE) == 0) return true;
    // Only these two errors mean that the rename is unsupported. Others, such as EEXIST, are the
    // real answer.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // linkat also fails when the target exists, which keeps the promise not to replace. It cannot
    // link folders, so this way serves files only.
    if (::linkat(fromFolder, fromName, toFolder, toName, 0) != 0) return false;
    if (::unlinkat(fromFolder, fromName, 0) == 0) return true;
    // The old name could not be removed, so the new one is taken back; errno is saved because that
    // unlink may change it.
    const int error = errno;
    ::unlinkat(toFolder, toName, 0);
    errno = error;
    return false;
}

}  // namespace QuarantineStore
