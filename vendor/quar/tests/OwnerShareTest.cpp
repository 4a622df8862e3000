// What the store keeps for one owner: a user's files past their share, or reaching into the reserve the service keeps
// on the store's file system, are refused and stay where they are; root's files and other users' are still taken.

#include "QuarantineTestSupport.h"

#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"

#include <boost/filesystem/operations.hpp>

#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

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
    for (int i = 0; i < QUAR_OWNER_RECORDS; ++i)
        ASSERT_EQ(Add(WriteOwned("nobody-" + std::to_string(i), Nobody, "x")), QUAR_ERROR_NONE) << i;
    const boost::filesystem::path over = WriteOwned("nobody-over", Nobody, "x");
    EXPECT_EQ(Add(over), QUAR_ERROR_QUOTA_REACHED);
    EXPECT_TRUE(Exists(over)) << "a refused file stays where it was";
    // A copy counts as well.
    EXPECT_EQ(Add(over, u"Test.Threat", 3, QUAR_ADD_KEEP_ORIGINAL), QUAR_ERROR_QUOTA_REACHED);
    EXPECT_EQ(Add(WriteOwned("other", 1234, "x")), QUAR_ERROR_NONE) << "another user's share is their own";
    EXPECT_EQ(Add(WriteOwned("root", 0, "x")), QUAR_ERROR_NONE) << "root's files are bound by the disk alone";
    EXPECT_EQ(Records().size(), static_cast<std::size_t>(QUAR_OWNER_RECORDS) + 2);

    // One of nobody's records restored makes room for the next.
    const std::vector<Listed> records = Query(0, 1);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].owner, Nobody);
    ASSERT_EQ(DeleteRecord(records[0].id), QUAR_ERROR_NONE);
    EXPECT_EQ(Add(over), QUAR_ERROR_NONE);
    EXPECT_FALSE(Exists(over));
}

// The store on a small file system of its own (64 MiB, of which the service keeps 16 MiB): nobody's 6 MiB files are
// taken until the next would reach into the reserve, and are refused from then on; what is left is the reserve, and
// root's file still fits in it.
TEST_F(OwnerShareTest, AUsersFileThatWouldReachIntoTheReserveIsRefusedAndRootsIsStillTaken) {
    constexpr std::uint64_t MiB = 1024 * 1024;
    const boost::filesystem::path small = memory_.Path() / "small";
    const CorvaneTestSupport::SmallFileSystem fileSystem(small, 64 * MiB);
    if (!fileSystem.Mounted()) GTEST_SKIP() << fileSystem.Why();
    const std::string content = RandomBytes(6 * MiB);
    fileSystem.Run([&](const boost::filesystem::path& root) {
        void* store = nullptr;
        ASSERT_EQ(Store().Create(&store), QUAR_ERROR_NONE);
        ASSERT_EQ(Store().SetStringOption(store, QUAR_OPTION_FOLDER, Text(root / "Quarantine").c_str()),
                  QUAR_ERROR_NONE);
        const auto add = [&](const boost::filesystem::path& file) {
            return Store().AddFile(store, Text(file).c_str(), u"Test.Threat", 3, 0, nullptr, nullptr);
        };
        int taken = 0;
        std::int32_t result = QUAR_ERROR_NONE;
        boost::filesystem::path refused;
        for (int i = 0; i < 20 && result == QUAR_ERROR_NONE; ++i) {
            refused = WriteOwned("zip-" + std::to_string(i), Nobody, content);
            result = add(refused);
            if (result == QUAR_ERROR_NONE) ++taken;
        }
        EXPECT_EQ(result, QUAR_ERROR_NOT_ENOUGH_SPACE);
        EXPECT_GE(taken, 6);
        EXPECT_TRUE(Exists(refused));
        struct statvfs space {};
        ASSERT_EQ(::statvfs(root.c_str(), &space), 0);
        EXPECT_GE(static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize, 16 * MiB) << "the reserve is free";
        EXPECT_EQ(add(WriteOwned("root-zip", 0, content)), QUAR_ERROR_NONE) << "root's file may use the reserve";
        Store().Delete(store);
    });
}

}  // namespace

}  // namespace QuarantineStoreTests
