// The start-up clean-up of old logs and crash dumps, in folders every user can write into.

#include "DataFolders.h"
#include "KernelTestSupport.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace KernelTests {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

const pt::time_duration MaximumAge = pt::hours(72);

class Housekeeping : public KernelFixture {
  protected:
    Housekeeping() : logs_(folder_.Path() / "Logs"), outside_(folder_.Path() / "outside") {
        fs::create_directories(logs_);
        CorvaneTestSupport::WriteFile(outside_ / "keep.txt", "not the service's to remove");
    }

    fs::path Entry(const std::string& name) const {
        const fs::path entry = logs_ / name;
        CorvaneTestSupport::WriteFile(entry, "log line\n");
        return entry;
    }

    // Clears the folder as if the time were `age` after the entry's creation.
    void ClearAt(const fs::path& entry, const pt::time_duration& age, const fs::path& folder) {
        const pt::ptime created = Kernel::RpcManager::CreationTime(entry);
        ASSERT_FALSE(created.is_not_a_date_time()) << entry;
        clock_->Set(created + age);
        Kernel::RpcManager::ClearTempFiles(*clock_, folder, MaximumAge);
    }
    void ClearAt(const fs::path& entry, const pt::time_duration& age) { ClearAt(entry, age, logs_); }

    const fs::path logs_;
    const fs::path outside_;
};

TEST_F(Housekeeping, RemovesWhatIsStrictlyOlderThanSeventyTwoHours) {
    struct Case {
        const char* name;
        pt::time_duration age;
        bool removed;
    };
    const Case cases[] = {
        {"71 hours", pt::hours(71), false},
        {"exactly 72 hours", pt::hours(72), false},
        {"72 hours and a microsecond", pt::hours(72) + pt::microseconds(1), true},
        {"73 hours", pt::hours(73), true},
        {"created in the future (clock set back)", pt::hours(-1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path entry = Entry("CorvaneService.log");
        ClearAt(entry, c.age);
        EXPECT_EQ(!fs::exists(entry), c.removed);
        fs::remove(entry);
    }
}

TEST_F(Housekeeping, AnOldFolderGoesWithAllItsContentAndALogStillBeingWrittenStays) {
    const fs::path writing = Entry("CorvaneDesktop.log");
    const fs::path finished = Entry("CorvaneTray.log");
    CorvaneTestSupport::WriteFile(logs_ / "old" / "deep" / "dump.dmp", "dump");
    // What every logger holds on its open file.
    const int writer = ::open(writing.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_SH | LOCK_NB), 0);

    ClearAt(writing, pt::hours(73));
    ::close(writer);
    EXPECT_TRUE(fs::exists(writing));
    EXPECT_FALSE(fs::exists(finished));
    EXPECT_FALSE(fs::exists(logs_ / "old"));
    const auto messages = Messages("ClearTempFiles");
    EXPECT_THAT(messages, Not(Contains(L"Removing " + StringHelper::ToWide(writing.string()))));
    EXPECT_THAT(messages, Contains(L"Removing " + StringHelper::ToWide(finished.string())));
}

TEST_F(Housekeeping, NeverFollowsALink) {
    const fs::path entry = Entry("CorvaneService.log");
    fs::create_directory_symlink(outside_, logs_ / "folder-link");
    fs::create_symlink(outside_ / "keep.txt", logs_ / "file-link");
    fs::create_directories(logs_ / "old");
    fs::create_directory_symlink(outside_, logs_ / "old" / "inner-link");

    ClearAt(entry, pt::hours(73));
    // The links themselves are old entries of the folder and go; what they lead to stays.
    EXPECT_FALSE(fs::exists(fs::symlink_status(logs_ / "folder-link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(logs_ / "file-link")));
    EXPECT_FALSE(fs::exists(logs_ / "old"));
    EXPECT_EQ(CorvaneTestSupport::ReadFile(outside_ / "keep.txt"), "not the service's to remove");

    // A Logs folder that is itself a link is not cleared at all.
    const fs::path linkedLogs = folder_.Path() / "LinkedLogs";
    fs::create_directory_symlink(outside_, linkedLogs);
    ClearAt(outside_ / "keep.txt", pt::hours(73), linkedLogs);
    EXPECT_TRUE(fs::exists(outside_ / "keep.txt"));
}

TEST_F(Housekeeping, AMissingFolderOnlyLogsWhereItLooked) {
    modules_.ForgetLog();
    Kernel::RpcManager::ClearTempFiles(*clock_, folder_.Path() / "missing", MaximumAge);
    EXPECT_THAT(Messages("ClearTempFiles"),
                ElementsAre(L"Clear temp files in " + StringHelper::ToWide((folder_.Path() / "missing").string()) +
                            L". time = 72:00:00"));
}

TEST_F(Housekeeping, TheStartUpClearsTheLogsAndCrashDumpsFoldersByTheKernelsClock) {
    const fs::path log = CorvaneCommon::LogsFolder() / "CorvaneService.log";
    const fs::path dump = CorvaneCommon::CrashDumpsFolder() / "CorvaneService.dmp";
    CorvaneTestSupport::WriteFile(log, "old");
    CorvaneTestSupport::WriteFile(dump, "old");
    clock_->Set(Kernel::RpcManager::CreationTime(dump) + pt::hours(73));
    modules_.ForgetLog();
    auto kernel = Start();
    EXPECT_FALSE(fs::exists(log));
    EXPECT_FALSE(fs::exists(dump));
    EXPECT_THAT(Messages("ClearLogs"), ElementsAre(L"clear logs"));
    EXPECT_THAT(Messages("ClearCrashDumps"), ElementsAre(L"Clear crash dumps"));
    EXPECT_TRUE(fs::is_directory(CorvaneCommon::LogsFolder()));
}

}  // namespace
}  // namespace KernelTests
