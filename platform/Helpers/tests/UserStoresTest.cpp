// The table of what each user may make the service keep, and its rule for the data disk: one user's shares of every
// store together stay within that user's part of the disk, all users' totals together within the users' part, and no
// share passes its store's own bound.
#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using CorvaneCommon::MiB;
using CorvaneCommon::UserStore;

std::uint64_t AllShares(std::uint64_t disk) {
    std::uint64_t all = 0;
    for (const CorvaneCommon::UserStoreBound& row : CorvaneCommon::UserStores)
        if (row.onDataDisk) all += CorvaneCommon::UserBytesOf(row.store, disk) * row.lists;
    return all;
}

std::uint64_t AllUsersTotals(std::uint64_t disk) {
    std::uint64_t all = 0;
    for (const CorvaneCommon::UserStoreBound& row : CorvaneCommon::UserStores)
        if (row.onDataDisk) all += CorvaneCommon::UsersBytesOf(row.store, disk);
    return all;
}

TEST(UserStores, OneUsersSharesTogetherStayWithinTheirPartOfTheDiskAndNeverPastAStoresOwnBound) {
    const std::uint64_t disks[] = {0,         16 * MiB,  20 * MiB,   64 * MiB,         96 * MiB,
                                   150 * MiB, 300 * MiB, 1024 * MiB, 100 * 1024 * MiB, 20 * 1024 * 1024 * MiB};
    for (const std::uint64_t disk : disks) {
        SCOPED_TRACE(std::to_string(disk / MiB) + " MiB");
        const std::uint64_t users = CorvaneCommon::UsersDiskPart(disk);
        const std::uint64_t part = CorvaneCommon::UserDiskPart(disk);
        const std::uint64_t reserve = CorvaneCommon::DataFolderReserve(disk);
        EXPECT_EQ(users, disk > reserve ? (disk - reserve) / 2 : 0) << "half of the room above the reserve";
        EXPECT_EQ(part, users / 4) << "a quarter of the users' part";
        EXPECT_LE(AllShares(disk), part);
        EXPECT_LE(AllUsersTotals(disk), users) << "all users together";
        EXPECT_EQ(CorvaneCommon::UsersBytesOf(UserStore::FeedbackForms, disk), UINT64_MAX) << "nothing kept";
        for (const CorvaneCommon::UserStoreBound& row : CorvaneCommon::UserStores)
            EXPECT_LE(CorvaneCommon::UserBytesOf(row.store, disk), row.bytes) << row.name;
    }
}

// On a disk of a few hundred MiB the stores of a user's records keep their own bounds and the quarantine has the rest
// of the part; on a large disk every store has its own bound; on a small one the records' stores are cut in
// proportion, together half of the part, and none to nothing.
TEST(UserStores, TheQuarantineHasWhatTheRecordsLeaveOfThePart) {
    const auto bytes = [](UserStore store, std::uint64_t disk) { return CorvaneCommon::UserBytesOf(store, disk); };
    const std::uint64_t records = 4 * MiB + 8 * MiB + 1 * MiB + 2 * 1 * MiB;
    EXPECT_EQ(bytes(UserStore::ScanHistory, 300 * MiB), 8 * MiB);
    EXPECT_EQ(bytes(UserStore::Quarantine, 300 * MiB), CorvaneCommon::UserDiskPart(300 * MiB) - records);
    for (const CorvaneCommon::UserStoreBound& row : CorvaneCommon::UserStores)
        EXPECT_EQ(bytes(row.store, 100 * 1024 * MiB), row.bytes) << row.name;
    const std::uint64_t small = 64 * MiB;
    const std::uint64_t half = CorvaneCommon::UserDiskPart(small) / 2;
    EXPECT_EQ(bytes(UserStore::ScanHistory, small), 8 * MiB * half / records);
    EXPECT_GT(bytes(UserStore::SafeList, small), 0u);
    EXPECT_GE(bytes(UserStore::Quarantine, small), half);
    EXPECT_EQ(bytes(UserStore::FeedbackForms, small), CorvaneCommon::BoundOf(UserStore::FeedbackForms).bytes)
        << "the forms are sent, not kept: the disk does not bound them";
}

}  // namespace
