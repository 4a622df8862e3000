#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "ExceptionHelper/Exception.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "PlatformHelpers/SystemHelper/SessionLock.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using SystemHelper::SessionLock;

const char* const Name = "{C2954B41-03CE-4DCC-9D6C-D42758563B77}";

TEST(SessionLockTest, OneHolderPerSessionUntilItLetsGo) {
    CorvaneTestSupport::TemporaryFolder runtime;
    CorvaneTestSupport::ScopedEnvironment folder("XDG_RUNTIME_DIR", runtime.Path().string());
    boost::shared_ptr<SessionLock> first = SessionLock::TryAcquire(Name);
    ASSERT_TRUE(first);
    EXPECT_FALSE(SessionLock::TryAcquire(Name));
    EXPECT_TRUE(boost::filesystem::exists(runtime.Path() / (std::string(Name) + "." + SessionLock::SessionKey())));
    first.reset();
    EXPECT_TRUE(SessionLock::TryAcquire(Name));
}

TEST(SessionLockTest, AnotherRuntimeFolderOrAnotherSessionHoldsItsOwnLock) {
    CorvaneTestSupport::TemporaryFolder runtime;
    CorvaneTestSupport::ScopedEnvironment folder("XDG_RUNTIME_DIR", runtime.Path().string());
    CorvaneTestSupport::ScopedEnvironment session("XDG_SESSION_ID", "1");
    const boost::shared_ptr<SessionLock> first = SessionLock::TryAcquire(Name);
    ASSERT_TRUE(first);
    {
        CorvaneTestSupport::TemporaryFolder other;
        CorvaneTestSupport::ScopedEnvironment otherFolder("XDG_RUNTIME_DIR", other.Path().string());
        EXPECT_TRUE(SessionLock::TryAcquire(Name));
    }
    if (!ProcessHelper::Process::SessionId(static_cast<std::uint32_t>(::getpid())).empty())
        GTEST_SKIP() << "this process has a login session of its own; XDG_SESSION_ID is not read";
    CorvaneTestSupport::ScopedEnvironment otherSession("XDG_SESSION_ID", "2");
    EXPECT_TRUE(SessionLock::TryAcquire(Name));
}

TEST(SessionLockTest, WithoutARuntimeFolderAPrivateFolderInTheTemporaryFolderIsUsedAndChecked) {
    CorvaneTestSupport::TemporaryFolder temporary;
    CorvaneTestSupport::ScopedEnvironment folder("XDG_RUNTIME_DIR", "");
    CorvaneTestSupport::ScopedEnvironment tmp("TMPDIR", temporary.Path().string());
    const boost::filesystem::path own = temporary.Path() / ("corvane-" + std::to_string(::geteuid()));
    EXPECT_TRUE(SessionLock::TryAcquire(Name));
    struct stat status {};
    ASSERT_EQ(::lstat(own.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // A folder others may write, or a link in its place, is refused.
    ::chmod(own.c_str(), 0777);
    EXPECT_THROW(SessionLock::TryAcquire(Name), ExceptionHelper::Windows);
    boost::filesystem::remove_all(own);
    boost::filesystem::create_directory(temporary.Path() / "elsewhere");
    boost::filesystem::create_symlink(temporary.Path() / "elsewhere", own);
    EXPECT_THROW(SessionLock::TryAcquire(Name), ExceptionHelper::Windows);
}

TEST(SessionLockTest, ALinkInPlaceOfTheLockFileIsNotFollowed) {
    CorvaneTestSupport::TemporaryFolder runtime;
    CorvaneTestSupport::ScopedEnvironment folder("XDG_RUNTIME_DIR", runtime.Path().string());
    boost::filesystem::create_symlink(runtime.Path() / "target", SessionLock::LockPath(Name));
    EXPECT_THROW(SessionLock::TryAcquire(Name), ExceptionHelper::Windows);
    EXPECT_FALSE(boost::filesystem::exists(runtime.Path() / "target"));
}

}  // namespace
