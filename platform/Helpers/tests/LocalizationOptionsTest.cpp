// The interface language store: the service's save and the programs' read of Language.db.

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "Logger/LoggerHolder.h"
#include "PlatformHelpers/CorvaneCommon/LocalizationOptions.h"
#include "RecordingLogger.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace LocalizationOptionsTests {
namespace {

namespace fs = boost::filesystem;
namespace Options = CorvaneCommon::LocalizationOptions;

// Each test runs against its own temporary data folder, which the environment variable makes the
// root of the language store, and with a recording logger in the process-wide holder. Tests write
// through SaveLocale or through raw SQL, then check the result through ReadLocale, through Rows,
// which bypasses the reader, and through the lines the logger caught. The stored language is the
// single row with id 1, so saves replace it and the reader ignores other ids.
class LanguageStore : public ::testing::Test {
  protected:
    void SetUp() override {
        // Opens the folder to other users, since the child that becomes `nobody` must pass through
        // it to reach the database.
        ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
        Logger::LoggerHolder::Instance().Set(logger_);
    }
    void TearDown() override { Logger::LoggerHolder::Instance().Set(nullptr); }

    // Flattens the table into id, locale_id pairs in id order, so one row (1, 21) gives {1, 21}
    // and a stray second row would show as two more numbers.
    std::vector<std::int64_t> Rows() const {
        sqlitepp::session session(Options::LanguageFile().string(), sqlitepp::open_flags::read_only);
        std::int64_t id = 0;
        std::int64_t localeId = 0;
        sqlitepp::statement select(session);
        select << "select id, locale_id from options order by id", sqlitepp::into(id), sqlitepp::into(localeId);
        std::vector<std::int64_t> rows;
        // Each exec that yields a row refills the two bound variables, so they must be copied out
        // before the next one.
        while (select.exec()) {
            rows.push_back(id);
            rows.push_back(localeId);
        }
        return rows;
    }

    const CorvaneTestSupport::TemporaryFolder folder_;
    // Initialised from folder_, so it must stay declared after it; it is also destroyed first,
    // while the folder still exists.
    const CorvaneTestSupport::ScopedEnvironment data_{"CORVANE_COMMON_APPDATA", folder_.Path().string()};
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
};

TEST_F(LanguageStore, TheFirstSaveMakesTheOptionsFolderAndAFileEveryoneReadsWithOneRow) {
    ASSERT_FALSE(fs::exists(Options::LanguageFile().parent_path()));
    // With this mask a file created as 0644 would end up 0600, so the mode check below passes only
    // if the save sets the mode regardless of the umask.
    const mode_t previous = ::umask(077);
    Options::SaveLocale(21);
    ::umask(previous);
    EXPECT_EQ(Rows(), (std::vector<std::int64_t>{1, 21}));
    EXPECT_EQ(Options::ReadLocale(), 21);
    struct stat status {};
    ASSERT_EQ(::stat(Options::LanguageFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    EXPECT_FALSE(fs::exists(Options::LanguageFile().string() + "-wal"));
    EXPECT_TRUE(logger_->Lines().empty());
}

TEST_F(LanguageStore, ASecondSaveReplacesTheRow) {
    Options::SaveLocale(3);
    Options::SaveLocale(7);
    EXPECT_EQ(Rows(), (std::vector<std::int64_t>{1, 7}));
}

// What the reader reports: nothing it creates, a missing table or row as a failure, a value as it is stored.
TEST_F(LanguageStore, TheReaderReportsAMissingFileTableOrRowAndGivesBackWhatIsStored) {
    EXPECT_THROW(Options::ReadLocale(), std::exception);
    EXPECT_FALSE(fs::exists(Options::LanguageFile()));
    fs::create_directories(Options::LanguageFile().parent_path());
    {
        sqlitepp::session session(Options::LanguageFile().string());
        session.exec("create table other(x integer)");
    }
    EXPECT_THROW(Options::ReadLocale(), std::exception);
    {
        sqlitepp::session session(Options::LanguageFile().string());
        session.exec("create table options(id integer primary key, locale_id integer)");
        // The table now has a row, but under id 2; the read must still fail because it wants id 1.
        session.exec("insert into options(id, locale_id) values(2, 5)");
    }
    EXPECT_THROW(Options::ReadLocale(), std::exception);
    {
        sqlitepp::session session(Options::LanguageFile().string());
        // A negative value is returned as stored, not taken for a missing one.
        session.exec("insert into options(id, locale_id) values(1, -1)");
    }
    EXPECT_EQ(Options::ReadLocale(), -1);
    EXPECT_TRUE(logger_->Lines().empty());
}

// A save that cannot write keeps the old value and says why, once, at 4000, and to its caller. Written by `nobody`
// over a root-owned file, as a user program that is not the service would find it.
TEST_F(LanguageStore, ASaveThatCannotWriteKeepsTheOldValueAndTellsWhy) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can save as another user";
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody";
    Options::SaveLocale(4);
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    // Dropping root cannot be undone in this process, so a child does it and the parent stays root
    // for the remaining checks.
    const pid_t child = ::fork();
    if (child == 0) {
        // The user id goes last: once it is changed, the process may no longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
        bool told = false;
        try {
            Options::SaveLocale(9);
        } catch (const std::exception& error) {
            told =
                std::string(error.what()) == "the language could not be stored: attempt to write a readonly database";
        }
        // The child's recorded lines live in its own memory, so the verdict travels as an exit
        // code: 2 for a failed switch of user, 3 for a wrong or absent error, 1 for wrong log
        // lines, 0 for success. _exit also keeps the child from running the fixture's destructors.
        if (!told) ::_exit(3);
        const auto lines = logger_->Find(Logger::LevelError, L"");
        const bool one = lines.size() == 1 && lines[0].function == "CorvaneCommon::LocalizationOptions::SaveLocale" &&
                         lines[0].component == L"CorvaneServiceKernel" && !lines[0].message.empty();
        ::_exit(one ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 3) << "the save as nobody did not tell why";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save as nobody did not log exactly one error line";
    EXPECT_EQ(Options::ReadLocale(), 4);
}

}  // namespace
}  // namespace LocalizationOptionsTests
