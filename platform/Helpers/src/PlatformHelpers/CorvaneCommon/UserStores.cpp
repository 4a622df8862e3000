/*
 * Turns the size of a file system into byte limits, for one user and for all users together.
 * UsersDiskPart and UserDiskPart fix the parts, UserBytesOf shares one user's part among the
 * stores, and UsersBytesOf multiplies a share back up. The overloads that take a folder measure
 * its file system first; nothing is cached, so a resized disk counts from the next call.
 */
#include "PlatformHelpers/CorvaneCommon/UserStores.h"

#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"

#include <sys/statvfs.h>

#include <algorithm>

namespace CorvaneCommon {

namespace {

// What a user's records may take together in the stores that keep them, at their own bounds.
constexpr std::uint64_t RecordStoresBytes() {
    std::uint64_t bytes = 0;
    for (const UserStoreBound& row : UserStores)
        if (row.onDataDisk && row.store != UserStore::Quarantine) bytes += row.bytes * row.lists;
    return bytes;
}

std::uint64_t FileSystemBytes(const struct statvfs& space) {
    // f_blocks counts units of f_frsize; f_bsize stands in where that is 0. The total is used, not
    // the free space, so limits do not shrink as the disk fills.
    const std::uint64_t unit = space.f_frsize != 0 ? space.f_frsize : space.f_bsize;
    return static_cast<std::uint64_t>(space.f_blocks) * unit;
}

// A record store's bytes once cut in proportion to `room`, the part they share.
std::uint64_t CutToRoom(std::uint64_t bytes, std::uint64_t room) {
    // 15 MiB with the present table: 4 + 8 + 1 + two lists of 1. A room of 10 MiB cuts the 8 MiB
    // bound to about 5.3 MiB; rounding down keeps the shares' sum within the room.
    constexpr std::uint64_t all = RecordStoresBytes();
    // Below `all`, the product stays far within 64 bits: every record store's bound is a few MiB.
    return room >= all ? bytes : bytes * room / all;
}

}  // namespace

std::uint64_t UsersDiskPart(std::uint64_t fileSystemBytes) {
    const std::uint64_t reserve = DataFolderReserve(fileSystemBytes);
    // The comparison keeps the unsigned subtraction from wrapping when the reserve takes the whole
    // disk.
    return fileSystemBytes > reserve ? (fileSystemBytes - reserve) / 2 : 0;
}

std::uint64_t UserDiskPart(std::uint64_t fileSystemBytes) { return UsersDiskPart(fileSystemBytes) / 4; }

std::uint64_t UserBytesOf(UserStore store, std::uint64_t fileSystemBytes) {
    const UserStoreBound& row = BoundOf(store);
    if (!row.onDataDisk) return row.bytes;
    const std::uint64_t part = UserDiskPart(fileSystemBytes);
    const std::uint64_t records = part / 2;
    if (store != UserStore::Quarantine) return std::min(row.bytes, CutToRoom(row.bytes, records));
    // The recursion goes one level deep, as it never asks for the quarantine. Of a part of 100 MiB
    // the records take 15, leaving 85.
    std::uint64_t taken = 0;
    for (const UserStoreBound& other : UserStores)
        if (other.onDataDisk && other.store != UserStore::Quarantine)
            taken += UserBytesOf(other.store, fileSystemBytes) * other.lists;
    return std::min(row.bytes, part > taken ? part - taken : 0);
}

std::uint64_t UserBytesOn(UserStore store, int folder) {
    struct statvfs space {};
    if (::fstatvfs(folder, &space) != 0) return BoundOf(store).bytes;
    return UserBytesOf(store, FileSystemBytes(space));
}

std::uint64_t UserBytesOn(UserStore store, const boost::filesystem::path& folder) {
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) != 0) return BoundOf(store).bytes;
    return UserBytesOf(store, FileSystemBytes(space));
}

std::uint64_t UsersBytesOf(UserStore store, std::uint64_t fileSystemBytes) {
    if (!BoundOf(store).onDataDisk) return UINT64_MAX;
    // The 4 mirrors the quarter in UserDiskPart, so the two must change together.
    return 4 * UserBytesOf(store, fileSystemBytes) * BoundOf(store).lists;
}

std::uint64_t UsersBytesOn(UserStore store, int folder) {
    struct statvfs space {};
    if (::fstatvfs(folder, &space) != 0) return UINT64_MAX;
    return UsersBytesOf(store, FileSystemBytes(space));
}

std::uint64_t UsersBytesOn(UserStore store, const boost::filesystem::path& folder) {
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) != 0) return UINT64_MAX;
    return UsersBytesOf(store, FileSystemBytes(space));
}

std::string UsersTotalReached(const char* what) {
    return std::string("the users of this computer hold together all ") + what +
           " the service keeps for them: an administrator can make room";
}

}  // namespace CorvaneCommon
