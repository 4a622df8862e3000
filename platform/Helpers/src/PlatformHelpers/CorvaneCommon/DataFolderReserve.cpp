#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>

namespace CorvaneCommon {

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;

std::string Past(const struct statvfs& space, std::uint64_t bytes) {
    const std::uint64_t unit = space.f_frsize != 0 ? space.f_frsize : space.f_bsize;
    const std::uint64_t reserve = DataFolderReserve(static_cast<std::uint64_t>(space.f_blocks) * unit);
    // What an unprivileged writer could still use: a file system's own root reserve is no part of what is left.
    const std::uint64_t available = static_cast<std::uint64_t>(space.f_bavail) * unit;
    if (available >= reserve && available - reserve >= bytes) return std::string();
    return "the service's data disk is nearly full: its last " + std::to_string((reserve + MiB - 1) / MiB) +
           " MiB are kept for administrators' changes and detections";
}

}  // namespace

std::uint64_t DataFolderReserve(std::uint64_t fileSystemBytes) {
    return std::clamp<std::uint64_t>(fileSystemBytes / 10, 16 * MiB, 1024 * MiB);
}

std::uint64_t StoreRoom(std::uint64_t fileSystemBytes) {
    return std::min(std::clamp<std::uint64_t>(DataFolderReserve(fileSystemBytes) / 16, 64 * 1024, 4 * MiB),
                    fileSystemBytes / 64);
}

std::uint64_t StoreRoomOn(const boost::filesystem::path& folder) {
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) != 0) return 0;
    const std::uint64_t unit = space.f_frsize != 0 ? space.f_frsize : space.f_bsize;
    return StoreRoom(static_cast<std::uint64_t>(space.f_blocks) * unit);
}

std::uint64_t ServiceRoomLeft(const boost::filesystem::path& dataFolder) {
    struct statvfs space {};
    if (::statvfs(dataFolder.c_str(), &space) != 0) return UINT64_MAX;
    const std::uint64_t unit = space.f_frsize != 0 ? space.f_frsize : space.f_bsize;
    std::uint64_t room = static_cast<std::uint64_t>(space.f_bfree) * unit;
    // The folder is the service's own: its files are looked at, never followed, two levels deep (the stores'
    // folders).
    boost::system::error_code error;
    for (boost::filesystem::recursive_directory_iterator entry(dataFolder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry.depth() > 1) {
            entry.disable_recursion_pending();
            continue;
        }
        // A rollback journal's room takes a transaction's original pages, never what it stores.
        const std::string name = entry->path().filename().string();
        if (name.size() > 8 && name.compare(name.size() - 8, 8, "-journal") == 0) continue;
        struct stat status {};
        if (::lstat(entry->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        const std::uint64_t allocated = static_cast<std::uint64_t>(status.st_blocks) * 512;
        const std::uint64_t size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
        if (allocated > size) room += allocated - size;
    }
    return room;
}

bool ServiceRoomGone(const boost::filesystem::path& dataFolder) {
    // A store's smallest write: a page of its journal and one of its file.
    constexpr std::uint64_t SmallestWrite = 64 * 1024;
    return ServiceRoomLeft(dataFolder) < SmallestWrite;
}

std::string PastDataFolderReserve(int folder, std::uint64_t bytes) {
    struct statvfs space {};
    if (::fstatvfs(folder, &space) != 0) return std::string();
    return Past(space, bytes);
}

std::string PastDataFolderReserve(const boost::filesystem::path& folder, std::uint64_t bytes) {
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) != 0) return std::string();
    return Past(space, bytes);
}

bool OwnerMayUseDataFolderReserve(std::uint32_t owner) { return owner == 0 || owner == ::geteuid(); }

}  // namespace CorvaneCommon
