#include "FileSystemHelper/LogFiles.h"

#include <fcntl.h>

#include <cstdint>

namespace FileSystemHelper {

bool IsLogName(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0; }

Descriptor OpenLogFile(int folder, const std::string& name, struct stat& opened) {
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
        status.st_nlink != 1)
        return Descriptor();
    Descriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0 || ::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink != 1 ||
        opened.st_dev != status.st_dev || opened.st_ino != status.st_ino)
        return Descriptor();
    return file;
}

bool IsSparse(const struct stat& status) {
    const auto size = static_cast<std::uint64_t>(status.st_size);
    const auto occupied = static_cast<std::uint64_t>(status.st_blocks) * 512;
    return size > 1024 * 1024 && occupied < size / 8;
}

}  // namespace FileSystemHelper
