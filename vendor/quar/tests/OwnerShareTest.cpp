// What the store keeps for one owner: a user's files past their share, past all users' total, or reaching into the
// reserve the service keeps on the store's file system, are refused and stay where they are; root's files and other
// users' are still taken.

#include "QuarantineTestSupport.h"

#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"

#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"

#include <boost/filesystem/operations.hpp>

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace QuarantineStoreTests {

namespace {

constexpr std::uint32_t Nobody = 65534;

// The store and the files on a memory file system: a thousand adds sync a thousand times.
class OwnerShareTest : public StoreTest {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "files of other owners need root";
        storeFolder_ = memory_.Path() / "Quarantine";
        files_ = memory_.Path() / "files";
        boost::filesystem::create_directories(files_);
        ASSERT_EQ(Store().Create(&store_), QUAR_ERROR_NONE);
        ASSERT_EQ(Store().SetStringOption(store_, QUAR_OPTION_FOLDER, Text(storeFolder_).c_str()), QUAR_ERROR_NONE);
    }
    boost::filesystem::path WriteOwned(const std::string& name, std::uint32_t owner, const std::string& content) {
        const boost::filesystem::path path = Write(name, content);
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
        return path;
    }

    const CorvaneTestSupport::TemporaryFolder memory_{CorvaneTestSupport::TemporaryFolder::Place::Memory};
};

TEST_F(OwnerShareTest, AUsersFilePastTheirRecordsIsRefusedAndStaysWhileOtherOwnersFilesAreTaken) {
    for (std::uint64_t i = 0; i < OwnerRecords; ++i)
        ASSERT_EQ(Add(WriteOwned("nobody-" + std::to_string(i), Nobody, "x")), QUAR_ERROR_NONE) << i;
    const boost::filesystem::path over = WriteOwned("nobody-over", Nobody, "x");
    EXPECT_EQ(Add(over), QUAR_ERROR_QUOTA_REACHED);
    EXPECT_TRUE(Exists(over)) << "a refused file stays where it was";
    // A copy counts as well.
    EXPECT_EQ(Add(over, u"Test.Threat", 3, QUAR_ADD_KEEP_ORIGINAL), QUAR_ERROR_QUOTA_REACHED);
    EXPECT_EQ(Add(WriteOwned("other", 1234, "x")), QUAR_ERROR_NONE) << "another user's share is their own";
    EXPECT_EQ(Add(WriteOwned("root", 0, "x")), QUAR_ERROR_NONE) << "root's files are bound by the disk alone";
    EXPECT_EQ(Records().size(), static_cast<std::size_t>(OwnerRecords) + 2);

    // One of nobody's records restored makes room for the next.
    const std::vector<Listed> records = Query(0, 1);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].owner, Nobody);
    ASSERT_EQ(DeleteRecord(records[0].id), QUAR_ERROR_NONE);
    EXPECT_EQ(Add(over), QUAR_ERROR_NONE);
    EXPECT_FALSE(Exists(over));
}

// The store on a small file system of its own (64 MiB, of which the service keeps 16 MiB; the users' part is half of
// the rest, 24 MiB, and one user's a quarter of that, 6 MiB, of which the quarantine has what the user's records in
// the other stores may not take).
class SmallDiskShareTest : public OwnerShareTest {
  protected:
    static constexpr std::uint64_t MiB = 1024 * 1024;
    static constexpr std::uint64_t DiskBytes = 64 * MiB;

    // Runs `body` with a store in the small file system, the file of `add` taken into it (the fixture's Records and
    // DeleteRecord read that store meanwhile); skipped where the machine cannot mount one.
    void OnSmallDisk(const std::function<void(const std::function<std::int32_t(const boost::filesystem::path&)>& add,
                                              const boost::filesystem::path& root)>& body) {
        const CorvaneTestSupport::SmallFileSystem fileSystem(memory_.Path() / "small", DiskBytes);
        if (!fileSystem.Mounted()) GTEST_SKIP() << fileSystem.Why();
        fileSystem.Run([&](const boost::filesystem::path& root) {
            void* store = nullptr;
            ASSERT_EQ(Store().Create(&store), QUAR_ERROR_NONE);
            ASSERT_EQ(Store().SetStringOption(store, QUAR_OPTION_FOLDER, Text(root / "Quarantine").c_str()),
                      QUAR_ERROR_NONE);
            void* const own = store_;
            store_ = store;
            body(
                [&](const boost::filesystem::path& file) {
                    return Store().AddFile(store, Text(file).c_str(), u"Test.Threat", 3, 0, nullptr, nullptr);
                },
                root);
            store_ = own;
            Store().Delete(store);
        });
    }

    static std::uint64_t Available(const boost::filesystem::path& root) {
        struct statvfs space {};
        EXPECT_EQ(::statvfs(root.c_str(), &space), 0);
        return static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
    }
};

// nobody's 1 MiB files are taken until the next would pass what one user may keep in the quarantine on this disk, and
// are refused from then on for the user's share, not the disk: another user's file is still taken, and the disk keeps
// far more than its reserve.
TEST_F(SmallDiskShareTest, AUsersFilesStopAtTheirPartOfTheDiskAndAnotherUsersAreStillTaken) {
    const std::uint64_t share = CorvaneCommon::UserBytesOf(CorvaneCommon::UserStore::Quarantine, DiskBytes);
    ASSERT_GT(share, 2 * MiB);
    ASSERT_LT(share, CorvaneCommon::UserDiskPart(DiskBytes));
    const std::string content = RandomBytes(MiB);
    OnSmallDisk([&](const auto& add, const boost::filesystem::path& root) {
        std::uint64_t taken = 0;
        std::int32_t result = QUAR_ERROR_NONE;
        boost::filesystem::path refused;
        for (int i = 0; i < 64 && result == QUAR_ERROR_NONE; ++i) {
            refused = WriteOwned("nobody-" + std::to_string(i), Nobody, content);
            result = add(refused);
            if (result == QUAR_ERROR_NONE) taken += MiB;
        }
        EXPECT_EQ(result, QUAR_ERROR_QUOTA_REACHED);
        EXPECT_EQ(taken, share / MiB * MiB);
        EXPECT_TRUE(Exists(refused)) << "a refused file stays where it was";
        EXPECT_GT(Available(root), CorvaneCommon::DataFolderReserve(DiskBytes) + 2 * MiB);
        EXPECT_EQ(add(WriteOwned("daemon", 1, content)), QUAR_ERROR_NONE) << "another user's share is their own";
    });
}

// Users who each keep within their own share stop together at the users' total, which is no user's own share: the
// users after it are refused with its own error, whoever they are, and root's file is still taken. A record of one
// user deleted makes room for another's.
TEST_F(SmallDiskShareTest, UsersTogetherStopAtTheirTotalWithItsOwnErrorAndRootsFileIsStillTaken) {
    const std::uint64_t share = CorvaneCommon::UserBytesOf(CorvaneCommon::UserStore::Quarantine, DiskBytes);
    const std::uint64_t total = CorvaneCommon::UsersBytesOf(CorvaneCommon::UserStore::Quarantine, DiskBytes);
    ASSERT_EQ(total, 4 * share);
    const std::size_t size = 512 * 1024;
    const std::string content = RandomBytes(size);
    OnSmallDisk([&](const auto& add, const boost::filesystem::path& root) {
        std::uint64_t together = 0;
        std::vector<std::int32_t> refusals;
        for (std::uint32_t owner = 2000; owner < 2007; ++owner) {
            std::int32_t result = QUAR_ERROR_NONE;
            for (int i = 0; result == QUAR_ERROR_NONE; ++i) {
                result = add(WriteOwned("file-" + std::to_string(owner) + "-" + std::to_string(i), owner, content));
                if (result == QUAR_ERROR_NONE) together += size;
            }
            refusals.push_back(result);
        }
        EXPECT_LE(together, total);
        EXPECT_GT(together + size, total) << "the users stop at their total";
        EXPECT_EQ(refusals.front(), QUAR_ERROR_QUOTA_REACHED) << "the first user meets its own share";
        EXPECT_EQ(refusals.back(), QUAR_ERROR_USERS_QUOTA_REACHED);
        EXPECT_EQ(refusals[refusals.size() - 2], QUAR_ERROR_USERS_QUOTA_REACHED);
        EXPECT_GT(Available(root), CorvaneCommon::DataFolderReserve(DiskBytes) + total / 2);
        EXPECT_EQ(add(WriteOwned("root", 0, content)), QUAR_ERROR_NONE) << "root's file is no user's";

        const std::vector<Listed> records = Records();
        const auto first =
            std::find_if(records.begin(), records.end(), [](const Listed& record) { return record.owner == 2000; });
        ASSERT_NE(first, records.end());
        ASSERT_EQ(DeleteRecord(first->id), QUAR_ERROR_NONE);
        EXPECT_EQ(add(WriteOwned("later", 2006, content)), QUAR_ERROR_NONE) << "the room one user made is the users'";
    });
}

// A file system filled beside the store down to near its reserve: a user's file that would reach into the reserve is
// refused with that reason and stays, and root's file still fits.
TEST_F(SmallDiskShareTest, AUsersFileThatWouldReachIntoTheReserveIsRefusedAndRootsIsStillTaken) {
    const std::string content = RandomBytes(2 * 1024 * 1024);
    OnSmallDisk([&](const auto& add, const boost::filesystem::path& root) {
        const std::uint64_t reserve = CorvaneCommon::DataFolderReserve(DiskBytes);
        ASSERT_GT(Available(root), reserve + MiB);
        {
            std::ofstream beside((root / "beside").string(), std::ios::binary);
            const std::string block(MiB, 'b');
            for (std::uint64_t left = Available(root) - reserve - MiB; left >= MiB; left -= MiB) beside << block;
        }
        ASSERT_LT(Available(root), reserve + 2 * MiB);
        const boost::filesystem::path refused = WriteOwned("nobody", Nobody, content);
        EXPECT_EQ(add(refused), QUAR_ERROR_NOT_ENOUGH_SPACE);
        EXPECT_TRUE(Exists(refused));
        EXPECT_GE(Available(root), reserve) << "the reserve is free";
        EXPECT_EQ(add(WriteOwned("root", 0, content)), QUAR_ERROR_NONE) << "root's file may use the reserve";
    });
}

}  // namespace

}  // namespace QuarantineStoreTests
