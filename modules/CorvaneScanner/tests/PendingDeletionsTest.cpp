// The list of files deleted at the service's next start.

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/LoggerHolder.h"
#include "PendingDeletions.h"
#include "ScannerTestSupport.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ScannerTests {
namespace {

namespace fs = boost::filesystem;
using CorvaneScanner::Detail::PendingDeletions;

class PendingDeletionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        logger_ = boost::make_shared<RecordingLogger>();
        Logger::LoggerHolder::Instance().Set(logger_);
        list_ = folder_.Path() / "data" / "PendingDeletions.db";
    }
    void TearDown() override { Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>()); }

    fs::path Make(const std::string& name, const std::string& content = "x") {
        const fs::path path = folder_.Path() / "tree" / name;
        CorvaneTestSupport::WriteFile(path, content);
        return path;
    }
    // Lists the file as it is now.
    void Schedule(PendingDeletions& pending, const fs::path& path) {
        const int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        ASSERT_GE(file, 0) << path;
        try {
            pending.Add(path.string(), file);
        } catch (...) {
            ::close(file);
            throw;
        }
        ::close(file);
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    boost::shared_ptr<RecordingLogger> logger_;
    fs::path list_;
};

TEST_F(PendingDeletionsTest, OnlyAFileThatIsStillTheListedObjectIsDeleted) {
    PendingDeletions pending(list_);
    const fs::path same = Make("same.bin");
    // Bytes that are no UTF-8 and a quote: the path is a bound value, kept byte for byte.
    const fs::path odd = Make("it's \xff.bin");
    const fs::path replaced = Make("replaced.bin", "old");
    const fs::path gone = Make("gone.bin");
    const fs::path moved = Make("sub/inner.bin", "detected");
    const fs::path stubborn = Make("stubborn.bin");
    for (const fs::path& path : {same, odd, replaced, gone, moved, stubborn}) Schedule(pending, path);

    fs::remove(replaced);
    CorvaneTestSupport::WriteFile(replaced, "new");
    fs::remove(gone);
    // The folder is swapped for a link to a folder that holds the very same file under the same name: reached
    // through a link, it is not deleted.
    fs::rename(folder_.Path() / "tree" / "sub", folder_.Path() / "away");
    fs::create_directories(folder_.Path() / "outside");
    fs::create_hard_link(folder_.Path() / "away" / "inner.bin", folder_.Path() / "outside" / "inner.bin");
    fs::create_symlink(folder_.Path() / "outside", folder_.Path() / "tree" / "sub");

    PendingDeletions failing(list_, [&](int folder, const char* name, int flags) {
        if (std::strcmp(name, "stubborn.bin") == 0) {
            errno = EBUSY;
            return -1;
        }
        return ::unlinkat(folder, name, flags);
    });
    failing.DeleteScheduled();

    EXPECT_FALSE(fs::exists(same));
    EXPECT_FALSE(fs::exists(odd));
    EXPECT_EQ(CorvaneTestSupport::ReadFile(replaced), "new");
    EXPECT_EQ(CorvaneTestSupport::ReadFile(folder_.Path() / "outside" / "inner.bin"), "detected");
    EXPECT_EQ(CorvaneTestSupport::ReadFile(folder_.Path() / "away" / "inner.bin"), "detected");
    EXPECT_EQ(logger_->Count(Logger::LevelWarning, L"Scheduled deletion dropped: no longer the same object"), 3u);
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"Couldn't delete scheduled file"), 1u);

    // What failed stays for the next start; what was done or dropped is gone from the list.
    EXPECT_TRUE(fs::exists(stubborn));
    EXPECT_EQ(pending.CountForTesting(), 1u);
    pending.DeleteScheduled();
    EXPECT_FALSE(fs::exists(stubborn));
    EXPECT_EQ(pending.CountForTesting(), 0u);
}

// Whoever could write the list could have any file deleted by the service.
TEST_F(PendingDeletionsTest, AListThatIsNotTheServicesOwnIsNotActedOn) {
    PendingDeletions pending(list_);
    const fs::path victim = Make("victim.bin");
    Schedule(pending, victim);

    ASSERT_EQ(::chmod(list_.c_str(), 0666), 0);
    pending.DeleteScheduled();
    EXPECT_TRUE(fs::exists(victim));
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"others may write the list"), 1u);
    EXPECT_THROW(Schedule(pending, Make("more.bin")), ExceptionHelper::Exception);

    // A list that is a link is not followed, for reading or writing.
    const fs::path real = folder_.Path() / "real.db";
    fs::rename(list_, real);
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    fs::create_symlink(real, list_);
    pending.DeleteScheduled();
    EXPECT_TRUE(fs::exists(victim));
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"the list is a link"), 1u);
    EXPECT_THROW(Schedule(pending, Make("more.bin")), ExceptionHelper::Exception);

    // The service's own list with wider read access is narrowed and used.
    fs::remove(list_);
    fs::rename(real, list_);
    ASSERT_EQ(::chmod(list_.c_str(), 0644), 0);
    pending.DeleteScheduled();
    EXPECT_FALSE(fs::exists(victim));
    struct stat status {};
    ASSERT_EQ(::stat(list_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(PendingDeletionsTest, NoListMeansNothingToDo) {
    PendingDeletions(list_).DeleteScheduled();
    EXPECT_FALSE(fs::exists(list_));
    EXPECT_EQ(logger_->Count(Logger::LevelError, L""), 0u);
}

}  // namespace
}  // namespace ScannerTests
