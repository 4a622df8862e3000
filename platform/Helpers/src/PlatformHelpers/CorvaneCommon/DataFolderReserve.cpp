#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"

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
