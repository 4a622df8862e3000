#include "FileSystemHelper/SameFile.h"

#include "FileSystemHelper/OpenObject.h"

#include <cerrno>
#include <utility>

namespace FileSystemHelper {

Descriptor ReopenSameFile(const std::string& path, dev_t device, ino_t inode) {
    OpenedObject opened = OpenObject(path, Opening::File);
    if (!opened.descriptor.Valid()) {
        errno = opened.error != 0 ? opened.error : EINVAL;
        return Descriptor();
    }
    if (opened.status.st_dev != device || opened.status.st_ino != inode) {
        errno = ESTALE;
        return Descriptor();
    }
    return std::move(opened.descriptor);
}

}  // namespace FileSystemHelper
