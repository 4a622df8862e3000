#include "FileSystemHelper/LogFiles.h"

#include "FileSystemHelper/OpenObject.h"

#include <fcntl.h>

#include <cstdint>
#include <utility>

namespace FileSystemHelper {

bool IsLogName(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0; }

Descriptor OpenLogFile(int folder, const std::string& name, struct stat& opened) {
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
        status.st_nlink != 1)
        return Descriptor();
    // Users' programs write in the folders logs are read from: what is at the name now is looked at again and opened
    // only when it is a regular file, through the very descriptor looked at, so a FIFO put there in between is never
    // opened.
    OpenedObject looked = OpenObjectBelow(folder, name, Opening::File);
    if (!looked.descriptor.Valid() || looked.status.st_nlink != 1 || looked.status.st_dev != status.st_dev ||
        looked.status.st_ino != status.st_ino)
        return Descriptor();
    opened = looked.status;
    return std::move(looked.descriptor);
}

bool IsSparse(const struct stat& status) {
    const auto size = static_cast<std::uint64_t>(status.st_size);
    const auto occupied = static_cast<std::uint64_t>(status.st_blocks) * 512;
    return size > 1024 * 1024 && occupied < size / 8;
}

}  // namespace FileSystemHelper
