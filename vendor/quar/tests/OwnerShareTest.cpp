// What the store keeps for one owner: a user's files past their share, past all users' total, or reaching into the
// reserve the service keeps on the store's file system, are refused and stay where they are; root's files and other
// users' are still taken.

#include "QuarantineTestSupport.h"

#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"

#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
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

// A file its owner grows through a writable descriptor of its own the moment the store starts to copy it: the first
// read of it (a permission event of a fanotify group of the test's own, so the read waits until the file is grown)
// comes once the store's partial copy is there.
class GrownAtItsFirstRead {
  public:
    GrownAtItsFirstRead(const boost::filesystem::path& file, off_t grownTo, boost::filesystem::path items)
        : items_(std::move(items)), grownTo_(grownTo) {
        writable_ = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        group_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_CLOEXEC);
        marked_ = writable_ >= 0 && group_ >= 0 &&
                  ::fanotify_mark(group_, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, file.c_str()) == 0;
        if (marked_) answering_ = std::thread([this] { Answer(); });
    }
    ~GrownAtItsFirstRead() {
        stop_ = true;
        if (answering_.joinable()) answering_.join();
        if (group_ >= 0) ::close(group_);
        if (writable_ >= 0) ::close(writable_);
    }
    bool Marked() const { return marked_; }
    bool Grown() const { return grown_; }
    // Whether the store's partial copy was in its folder when the file was grown.
    bool PartialWasThere() const { return partialThere_; }

  private:
    void Answer() {
        while (!stop_) {
            pollfd ready{group_, POLLIN, 0};
            if (::poll(&ready, 1, 20) != 1) continue;
            fanotify_event_metadata event{};
            if (::read(group_, &event, sizeof(event)) != static_cast<ssize_t>(sizeof(event)) || event.fd < 0) continue;
            if (!grown_) {
                boost::system::error_code ignored;
                for (boost::filesystem::directory_iterator entry(items_, ignored), end; entry != end;
                     entry.increment(ignored))
                    partialThere_ = partialThere_ || entry->path().extension() == ".partial";
                grown_ = ::ftruncate(writable_, grownTo_) == 0;
            }
            const fanotify_response allow{event.fd, FAN_ALLOW};
            EXPECT_EQ(::write(group_, &allow, sizeof(allow)), static_cast<ssize_t>(sizeof(allow)));
            ::close(event.fd);
        }
    }

    boost::filesystem::path items_;
    off_t grownTo_;
    int writable_ = -1;
    int group_ = -1;
    bool marked_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> grown_{false};
    std::atomic<bool> partialThere_{false};
    std::thread answering_;
};

// The store takes no more than it checked: nobody's 3 MiB file, grown to 40 MiB by nobody's own descriptor once the
// partial copy is there, is refused on every road of an add (moved within the disk, copied, moved from another file
// system) and stays where it was; the partial copy goes and nothing of it counts, so nobody's next file is taken as
// if the refused one had never come.
TEST_F(SmallDiskShareTest, AFileGrownByItsOwnerDuringTheCopyIsRefusedAndTheStoreKeepsNothingOfIt) {
    const std::string content = RandomBytes(3 * MiB);
    constexpr off_t GrownTo = 40 * MiB;
    struct Road {
        const char* name;
        bool otherFileSystem;
        std::uint32_t flags;
    };
    const Road roads[] = {{"moved on the store's disk", false, 0},
                          {"copied", false, QUAR_ADD_KEEP_ORIGINAL},
                          {"moved from another file system", true, 0}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        OnSmallDisk([&](const auto&, const boost::filesystem::path& root) {
            void* store = nullptr;
            ASSERT_EQ(Store().Create(&store), QUAR_ERROR_NONE);
            ASSERT_EQ(Store().SetStringOption(store, QUAR_OPTION_FOLDER, Text(root / "Quarantine").c_str()),
                      QUAR_ERROR_NONE);
            const boost::filesystem::path items = root / "Quarantine" / "Items";
            const boost::filesystem::path file =
                road.otherFileSystem ? WriteOwned("growing", Nobody, content) : root / "growing";
            if (!road.otherFileSystem) {
                CorvaneTestSupport::WriteFile(file, content);
                ASSERT_EQ(::chown(file.c_str(), Nobody, Nobody), 0);
            }
            const std::uint64_t before = Available(root);
            {
                const GrownAtItsFirstRead grows(file, GrownTo, items);
                ASSERT_TRUE(grows.Marked()) << "fanotify permission events need root";
                EXPECT_EQ(Store().AddFile(store, Text(file).c_str(), u"Test.Threat", 3, road.flags, nullptr, nullptr),
                          QUAR_ERROR_NOT_FOUND);
                EXPECT_TRUE(grows.Grown());
                EXPECT_TRUE(grows.PartialWasThere()) << "grown while the store copied it";
            }
            EXPECT_TRUE(Exists(file)) << "a refused file stays where it was";
            EXPECT_EQ(Status(file).st_size, GrownTo);
            EXPECT_TRUE(boost::filesystem::is_empty(items)) << "no partial copy, no content file";
            EXPECT_GE(Available(root) + MiB, before) << "nothing of the grown file was kept";
            // The refused add holds nothing of nobody's share: a file of almost the whole share is taken next.
            const std::uint64_t share = CorvaneCommon::UserBytesOf(CorvaneCommon::UserStore::Quarantine, DiskBytes);
            const boost::filesystem::path next = WriteOwned("next", Nobody, RandomBytes(share - MiB));
            EXPECT_EQ(Store().AddFile(store, Text(next).c_str(), u"Test.Threat", 3, 0, nullptr, nullptr),
                      QUAR_ERROR_NONE);
            boost::filesystem::remove(file);
            Store().Delete(store);
        });
    }
}

}  // namespace

}  // namespace QuarantineStoreTests
