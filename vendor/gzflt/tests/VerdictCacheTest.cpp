#include "VerdictCache.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Gzflt {
namespace {

struct stat File(ino_t inode, off_t size, time_t modified, time_t changed) {
    struct stat status;
    std::memset(&status, 0, sizeof(status));
    status.st_dev = 2049;
    status.st_ino = inode;
    status.st_size = size;
    status.st_mtim.tv_sec = modified;
    status.st_ctim.tv_sec = changed;
    return status;
}

const struct timespec ScanStart = {1000, 0};

TEST(VerdictCacheTest, AVerdictHoldsOnlyWhileSizeAndTimesStay) {
    VerdictCache cache;
    const struct stat file = File(7, 100, 900, 900);
    ASSERT_TRUE(cache.Insert(file, 3, ScanStart));
    EXPECT_EQ(cache.Find(file), 3);
    EXPECT_EQ(cache.Find(File(7, 101, 900, 900)), 0) << "size";
    EXPECT_EQ(cache.Find(File(7, 100, 901, 900)), 0) << "modification time";
    EXPECT_EQ(cache.Find(File(7, 100, 900, 901)), 0) << "change time";
    struct stat nanoseconds = file;
    nanoseconds.st_mtim.tv_nsec = 1;
    EXPECT_EQ(cache.Find(nanoseconds), 0) << "modification time, nanoseconds";
    EXPECT_EQ(cache.Find(File(8, 100, 900, 900)), 0) << "another inode";
    // An infected verdict is kept too, and a new verdict of the inode replaces the old.
    ASSERT_TRUE(cache.Insert(File(7, 200, 950, 950), 4, ScanStart));
    EXPECT_EQ(cache.Find(File(7, 200, 950, 950)), 4);
    EXPECT_EQ(cache.Find(file), 0);
    EXPECT_EQ(cache.Size(), 1u);
    cache.Erase(2049, 7);
    EXPECT_EQ(cache.Find(File(7, 200, 950, 950)), 0);
}

TEST(VerdictCacheTest, AFileChangedWithinTwoSecondsOfTheScanIsNotKept) {
    VerdictCache cache;
    EXPECT_FALSE(cache.Insert(File(1, 1, 999, 900), 3, ScanStart)) << "modified a second before";
    EXPECT_FALSE(cache.Insert(File(2, 1, 900, 999), 3, ScanStart)) << "changed a second before";
    EXPECT_FALSE(cache.Insert(File(3, 1, 1001, 1001), 3, ScanStart)) << "changed during the scan";
    EXPECT_TRUE(cache.Insert(File(4, 1, 998, 998), 3, ScanStart)) << "two seconds before";
    EXPECT_EQ(cache.Size(), 1u);
}

TEST(VerdictCacheTest, TheLeastRecentlyUsedGoesFirst) {
    VerdictCache cache(3);
    for (ino_t inode = 1; inode <= 3; ++inode) cache.Insert(File(inode, 1, 1, 1), 3, ScanStart);
    EXPECT_EQ(cache.Find(File(1, 1, 1, 1)), 3);  // 1 is now the most recent
    cache.Insert(File(4, 1, 1, 1), 3, ScanStart);
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_EQ(cache.Find(File(2, 1, 1, 1)), 0);
    EXPECT_EQ(cache.Find(File(1, 1, 1, 1)), 3);
    EXPECT_EQ(cache.Find(File(3, 1, 1, 1)), 3);
    EXPECT_EQ(cache.Find(File(4, 1, 1, 1)), 3);
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
}

}  // namespace
}  // namespace Gzflt
