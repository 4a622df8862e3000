/*
 * Tests sessions on real database files in temporary folders, and in memory where no file is
 * needed: opening and its failures, file modes, full disks, damaged files, closing under a live
 * statement, and waiting for locks. Failures are judged by the exception's code and, in many
 * places, its exact message; where SQLite may give an extended code, the test cuts it down to the
 * primary one with 0xff. The sessions are closed and opened again on purpose in several tests, so
 * that what is read comes from the file and not from the connection that wrote it. The last two
 * tests share a fixture with two connections to one file, one holding the write lock and the other
 * running into it.
 */
#include "sqlitepp/sqlitepp.h"

#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <future>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using CorvaneTestSupport::TemporaryFolder;

std::int64_t CountRows(sqlitepp::session& db, const std::string& table) {
    // A count is never negative, so -1 left in place shows that no row was read.
    std::int64_t count = -1;
    sqlitepp::statement st(db);
    st << "select count(*) from " + table, sqlitepp::into(count);
    st.exec();
    return count;
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    // lstat judges a link itself and not what it names. A path that cannot be read gives 0, which
    // fails each of the mode checks below, so a missing file does not pass for a private one.
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A private store: made 0600 whatever the umask, with its write-ahead files taking that mode; a store left with a
// wider mode (and its write-ahead files) mended at the next open, its rows kept; a link or a folder in its place
// refused without touching what it names.
TEST(Session, APrivateStoreIsTheOwnersAloneFromItsFirstOpenOrItsNextOne) {
    TemporaryFolder folder;
    // With no umask the mode asked for is the mode made. Under an umask such as 077 even a plain
    // open would give a private file, and the checks below would prove nothing.
    const mode_t umask = ::umask(0);
    const std::string made = (folder.Path() / "Made.db").string();
    {
        sqlitepp::session db;
        db.open_private(made);
        // Write-ahead mode followed by a write brings the -wal and -shm files into being. SQLite
        // removes them when the last connection closes, so their modes are read while db is still
        // open.
        db.exec("pragma journal_mode = wal");
        db.exec("create table t(v text); insert into t values('/root/secret')");
        EXPECT_EQ(ModeOf(made), 0600u);
        EXPECT_EQ(ModeOf(made + "-wal"), 0600u);
        EXPECT_EQ(ModeOf(made + "-shm"), 0600u);
    }

    const std::string old = (folder.Path() / "Old.db").string();
    // Stays open during the open_private() below, which keeps the -wal and -shm files in place for
    // it to mend.
    sqlitepp::session writer(old);
    writer.exec("pragma journal_mode = wal");
    writer.exec("create table t(v text); insert into t values('kept')");
    ASSERT_NE(ModeOf(old) & 077, 0u) << "made the old way, readable by others";
    ASSERT_NE(ModeOf(old + "-wal") & 077, 0u);
    {
        sqlitepp::session db;
        db.open_private(old);
        EXPECT_EQ(ModeOf(old), 0600u);
        EXPECT_EQ(ModeOf(old + "-wal"), 0600u);
        EXPECT_EQ(ModeOf(old + "-shm"), 0600u);
        EXPECT_EQ(CountRows(db, "t"), 1);
    }
    ::umask(umask);

    const std::string target = (folder.Path() / "Target.db").string();
    // The unnamed session closes at the end of this statement and leaves a valid database behind
    // the link, so a refusal is due to the link and not to a broken target.
    sqlitepp::session(target).exec("create table t(v text)");
    // A mode other than 0600, so that following the link and narrowing its target would show in
    // the last check.
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    const std::string link = (folder.Path() / "Link.db").string();
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const std::string directory = (folder.Path() / "Folder.db").string();
    boost::filesystem::create_directory(directory);
    for (const std::string& refused : {link, directory}) {
        sqlitepp::session db;
        EXPECT_THROW(db.open_private(refused), sqlitepp::exception) << refused;
        EXPECT_FALSE(db.is_open());
    }
    EXPECT_EQ(ModeOf(target), 0644u) << "the link's target is not the store's";
}

TEST(Session, CreatesTheFileAndKeepsRowsAcrossCloseAndReopen) {
    TemporaryFolder folder;
    const std::string path = (folder.Path() / "Options.db").string();
    {
        sqlitepp::session db(path);
        // The file is there as soon as the session is open, before any statement has run.
        EXPECT_TRUE(boost::filesystem::exists(path));
        db.exec("create table if not exists options (id integer primary key, value text)");
        sqlitepp::statement st(db);
        st << "insert or replace into options values(1, :value)", sqlitepp::use(std::string("kept"));
        // False on the first call: an insert without "returning" gives no row.
        EXPECT_FALSE(st.exec());
    }
    sqlitepp::session db;
    EXPECT_FALSE(db.is_open());
    db.open(path);
    EXPECT_TRUE(db.is_open());
    // Run again as a program would at each start; the table is found and its row left alone.
    db.exec("create table if not exists options (id integer primary key, value text)");
    std::string value;
    sqlitepp::statement st(db);
    st << "select value from options where id=1", sqlitepp::into(value);
    ASSERT_TRUE(st.exec());
    EXPECT_EQ(value, "kept");
    db.close();
    EXPECT_FALSE(db.is_open());
}

TEST(Session, OpensAWidePathWithBytesThatAreNotUtf8) {
    TemporaryFolder folder;
    // The wide character 0xDCFF carries the single byte 0xff, which is not valid UTF-8. On disk
    // the name has c3 b6 for the accented letter and then a bare ff, as the narrow path below
    // spells it.
    const std::wstring name = std::wstring(L"Hist\u00f6ry") + static_cast<wchar_t>(0xDCFF) + L".db";
    sqlitepp::session db(StringHelper::ToWide(folder.Path().string()) + L"/" + name);
    db.exec("create table t(a)");
    EXPECT_TRUE(boost::filesystem::exists(folder.Path() / ("Hist\xc3\xb6ry\xff.db")));
}

TEST(Session, OpenFailuresAreClearAndLeaveTheSessionClosed) {
    TemporaryFolder folder;
    struct Case {
        std::string path;
        int flags;
    };
    // Creating a database does not create its folder, so the first case fails even with the
    // default flags. The second has its folder but opens read-only, which must fail and leave no
    // new file behind.
    const Case cases[] = {
        {(folder.Path() / "missing-folder" / "a.db").string(), sqlitepp::open_flags::default_flags},
        {(folder.Path() / "missing.db").string(), sqlitepp::open_flags::read_only},
    };
    for (const Case& c : cases) {
        sqlitepp::session db;
        try {
            db.open(c.path, c.flags);
            ADD_FAILURE() << c.path << " opened";
        } catch (const sqlitepp::exception& error) {
            // The low byte of an extended code is its primary code: SQLITE_CANTOPEN_ISDIR is 526,
            // and 526 & 0xff is 14, SQLITE_CANTOPEN.
            EXPECT_EQ(error.code() & 0xff, SQLITE_CANTOPEN) << c.path;
            EXPECT_STREQ(error.what(), "unable to open database file");
        }
        EXPECT_FALSE(db.is_open());
    }
    EXPECT_FALSE(boost::filesystem::exists(folder.Path() / "missing.db"));
}

TEST(Session, ReadOnlySessionRefusesWrites) {
    TemporaryFolder folder;
    const std::string path = (folder.Path() / "a.db").string();
    // A read-only session cannot make the file, so a short-lived one makes it first.
    sqlitepp::session(path).exec("create table t(a)");
    sqlitepp::session db(path, sqlitepp::open_flags::read_only);
    try {
        db.exec("insert into t values(1)");
        FAIL();
    } catch (const sqlitepp::exception& error) {
        EXPECT_EQ(error.code() & 0xff, SQLITE_READONLY);
        EXPECT_STREQ(error.what(), "attempt to write a readonly database");
    }
}

// A disk that is full fails a write under several of SQLite's codes (the rollback journal's SQLITE_FULL, the
// write-ahead log's "disk I/O error" for its shared memory file): each failure still says it was the full disk.
TEST(Session, AWriteOnAFullDiskSaysTheDiskIsFullWhateverSQLitesCode) {
    TemporaryFolder folder;
    const CorvaneTestSupport::SmallFileSystem small(folder.Path() / "small", 256 * 1024);
    // A machine that cannot provide the small file system skips the test instead of failing it.
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const boost::filesystem::path& root) {
        for (const char* journal : {"delete", "wal"}) {
            const std::string path = (root / (std::string(journal) + ".db")).string();
            {
                // The table is made and the session closed while there is still room, which leaves
                // the insert as the write that meets the full disk.
                sqlitepp::session db(path);
                db.exec(std::string("pragma journal_mode=") + journal);
                db.exec("create table t(a text)");
            }
            const boost::filesystem::path filler = root / (std::string(journal) + ".filler");
            CorvaneTestSupport::SmallFileSystem::Fill(filler);
            // Opened only after the disk is full. In wal mode the -wal and -shm files went with
            // the last close, so the insert has to make them again with no room left.
            sqlitepp::session db(path);
            try {
                db.exec("insert into t values('a row the disk has no room for')");
                ADD_FAILURE() << journal << ": the write was taken";
            } catch (const sqlitepp::exception& error) {
                EXPECT_TRUE(error.disk_full()) << journal << ": " << error.what() << " (" << error.code() << ", errno "
                                               << error.system_error() << ")";
            }
            // The session is closed and the filler removed so that the next journal mode starts
            // with free space.
            db.close();
            boost::filesystem::remove(filler);
        }
    });
    // Another failure is no full disk.
    sqlitepp::session db(":memory:");
    try {
        db.exec("select * from missing");
        ADD_FAILURE();
    } catch (const sqlitepp::exception& error) {
        EXPECT_FALSE(error.disk_full());
        // An error in the SQL has no failed system call behind it, so there is no errno to report.
        EXPECT_EQ(error.system_error(), 0);
    }
}

TEST(Session, DamagedDatabaseGivesAClearErrorNotACrash) {
    TemporaryFolder folder;
    const auto garbage = folder.Path() / "garbage.db";
    std::string bytes;
    // A fixed pattern, 0, 239, 222 and so on, the same in every run and without the header that
    // SQLite looks for at the start of a file.
    for (int i = 0; i < 8192; ++i) bytes += static_cast<char>((i * 7919) & 0xff);
    CorvaneTestSupport::WriteFile(garbage, bytes);

    // A real database whose table root page was overwritten.
    const auto damaged = folder.Path() / "damaged.db";
    {
        sqlitepp::session db(damaged.string());
        db.exec("create table reports (id integer primary key, text text)");
        // One transaction commits the 500 inserts together; without it each insert would be a
        // transaction of its own.
        sqlitepp::transaction t(db);
        for (int i = 0; i < 500; ++i) {
            sqlitepp::statement st(db);
            st << "insert into reports(text) values(:text)", sqlitepp::use(std::string(100, 'r'));
            st.exec();
        }
        t.commit();
    }
    std::string content = CorvaneTestSupport::ReadFile(damaged);
    ASSERT_GT(content.size(), 8192u);
    // With SQLite's default page size of 4096 bytes, page 1 holds the file header and the schema,
    // and offset 4096 begins page 2, the root of the first table made. The file therefore still
    // opens and its schema still reads; only reading the table fails.
    for (std::size_t i = 4096; i < 4096 + 64; ++i) content[i] = '\x5a';
    CorvaneTestSupport::WriteFile(damaged, content);

    struct Case {
        boost::filesystem::path path;
        const char* text;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {garbage, "create table if not exists reports (id integer primary key)", SQLITE_NOTADB,
         "file is not a database"},
        {damaged, "select count(*) from reports", SQLITE_CORRUPT, "database disk image is malformed"},
    };
    for (const Case& c : cases) {
        sqlitepp::session db(c.path.string());
        try {
            sqlitepp::statement st(db);
            st << c.text;
            // The failure may come from preparing the text or from any step, so the rows are read
            // to the end.
            while (st.exec()) {
            }
            ADD_FAILURE() << c.path << " was read";
        } catch (const sqlitepp::exception& error) {
            EXPECT_EQ(error.code() & 0xff, c.code) << c.path;
            EXPECT_STREQ(error.what(), c.message);
        }
        // The same session is used once more after its failure and has to throw again.
        EXPECT_THROW(db.exec(c.text), sqlitepp::exception);
    }
}

TEST(Session, EveryCallOnAClosedSessionThrows) {
    sqlitepp::session db;
    sqlitepp::statement st(db);
    // Giving a statement its text touches no connection, so this works on a closed session.
    st << "select 1";
    EXPECT_THROW(st.exec(), sqlitepp::exception);
    EXPECT_THROW(st.column_count(), sqlitepp::exception);
    EXPECT_THROW(db.exec("select 1"), sqlitepp::exception);
    EXPECT_THROW(db.busy_timeout(10), sqlitepp::exception);
    EXPECT_THROW(db.changes(), sqlitepp::exception);
    EXPECT_THROW(db.last_insert_rowid(), sqlitepp::exception);
    try {
        st.exec();
    } catch (const sqlitepp::exception& error) {
        EXPECT_EQ(error.code(), SQLITE_MISUSE);
        EXPECT_STREQ(error.what(), "the database session is not open");
    }
}

TEST(Session, StatementOutlivingACloseWorksOnTheReopenedSession) {
    TemporaryFolder folder;
    const std::string path = (folder.Path() / "a.db").string();
    sqlitepp::session db(path);
    db.exec("create table t(a); insert into t values(7)");
    int value = 0;
    sqlitepp::statement st(db);
    st << "select a from t", sqlitepp::into(value);
    // One row is read and the end not reached, so close() meets a statement in the middle of its
    // run.
    ASSERT_TRUE(st.exec());
    db.close();
    EXPECT_THROW(st.exec(), sqlitepp::exception);
    // The old handle belongs to the closed connection. exec() notices the difference, finalizes it
    // and prepares the kept text again, with the same target variable.
    db.open(path);
    // Zeroed so that the 7 below can only come from the new run.
    value = 0;
    ASSERT_TRUE(st.exec());
    EXPECT_EQ(value, 7);
}

TEST(Session, ExecRunsEveryStatementOfTheTextAndRefusesPlaceholders) {
    sqlitepp::session db(":memory:");
    db.exec("create table t(a);\n insert into t values(1); -- a comment\n insert into t values(2); /* end */");
    EXPECT_EQ(CountRows(db, "t"), 2);
    // Text without any statement is no error here, whereas a statement object answers it with
    // SQLITE_MISUSE.
    db.exec("");
    db.exec("  ;  -- nothing");
    for (const char* text : {"insert into t values(:a)", "insert into t values(?)"}) {
        try {
            db.exec(text);
            ADD_FAILURE() << text;
        } catch (const sqlitepp::exception& error) {
            EXPECT_EQ(error.code(), SQLITE_RANGE);
        }
    }
    // Neither refused insert was run with NULL in its placeholder's place.
    EXPECT_EQ(CountRows(db, "t"), 2);
    try {
        db.exec("selec 1");
        FAIL();
    } catch (const sqlitepp::exception& error) {
        EXPECT_EQ(error.code(), SQLITE_ERROR);
        EXPECT_STREQ(error.what(), "near \"selec\": syntax error");
    }
}

// Two connections to one file, which SQLite locks against each other as it would two programs.
// Members are destroyed in reverse order, so folder_ stands first: path_ is built from it, and
// both sessions close before the folder goes.
class BusyDatabase : public ::testing::Test {
  protected:
    BusyDatabase() : path_((folder_.Path() / "busy.db").string()), holder_(path_), waiter_(path_) {
        holder_.exec("create table t(a)");
    }

    TemporaryFolder folder_;
    std::string path_;
    sqlitepp::session holder_;
    sqlitepp::session waiter_;
};

TEST_F(BusyDatabase, WriterGivesUpWithBusyAfterItsTimeout) {
    // An immediate transaction takes the write lock at its begin; a deferred one would take it at
    // its first write. Nothing commits this one, so its destructor rolls it back.
    sqlitepp::transaction writing(holder_, sqlitepp::transaction::mode::immediate);
    holder_.exec("insert into t values(1)");

    // Zero turns waiting off, so the insert fails at the first locked try.
    waiter_.busy_timeout(0);
    try {
        waiter_.exec("insert into t values(2)");
        FAIL();
    } catch (const sqlitepp::exception& error) {
        EXPECT_EQ(error.code() & 0xff, SQLITE_BUSY);
        EXPECT_STREQ(error.what(), "database is locked");
    }

    // The check below asks for 150 ms and not the full 200, so it does not hang on the exact
    // length of SQLite's sleeps.
    waiter_.busy_timeout(200);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(waiter_.exec("insert into t values(2)"), sqlitepp::exception);
    // It waited out the timeout rather than failing at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

TEST_F(BusyDatabase, WriterWithinItsTimeoutSucceedsOnceTheLockIsReleased) {
    auto writing = std::make_unique<sqlitepp::transaction>(holder_, sqlitepp::transaction::mode::immediate);
    holder_.exec("insert into t values(1)");

    std::promise<void> started;
    // While this task runs, waiter_ is used by its thread alone and holder_ by the main one.
    auto waiting = std::async(std::launch::async, [&] {
        started.set_value();
        sqlitepp::statement st(waiter_);
        st << "insert into t values(:a)", sqlitepp::use(2);
        st.exec();
        return st.changes();
    });
    // This tells only that the thread runs, not that its insert is already waiting. If the commit
    // comes first, the insert finds no lock, and the results are the same.
    started.get_future().wait();
    writing->commit();
    // get() rethrows what the task threw, so an insert that gave up with busy fails the test here.
    EXPECT_EQ(waiting.get(), 1);
    EXPECT_EQ(CountRows(holder_, "t"), 2);
}

}  // namespace
