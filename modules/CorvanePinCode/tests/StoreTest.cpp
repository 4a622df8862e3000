// The lock's store: what a fresh one reads as, that the PIN is never in it in any form, which files it refuses
// and that a store it cannot read keeps the lock shut; and the one-time migration of an older PIN.
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/Thrown.h"
#include "CryptHelper/Cipher.h"
#include "PinCodeTestSupport.h"
#include "PlatformHelpers/CorvaneCommon/ModuleKeys.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <gmock/gmock.h>
#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace PinCodeTests {
namespace {

using CorvaneTestSupport::ReadFile;
using CorvaneTestSupport::WriteFile;

// Uses lstat, so a link is judged by itself and not by the file it points to. The mask drops the
// file type bits and keeps the permission bits: a plain file with st_mode 0100600 gives 0600. When
// lstat fails the expectation is recorded and the zeroed status gives 0.
mode_t ModeOf(const boost::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Spells ASCII text as little-endian UTF-16 by putting a zero byte after each character, so
// "73915" becomes ten bytes. The string keeps its length, so the zeros do not cut the later search
// short. It holds for ASCII only.
std::string Utf16(const std::string& ascii) {
    std::string wide;
    for (const char c : ascii) {
        wide.push_back(c);
        wide.push_back('\0');
    }
    return wide;
}

class StoreTest : public PinLockFixture {
  protected:
    // Has to be the same folder that StartLock() without an argument passes to the director, since
    // Store() is looked up below it.
    boost::filesystem::path Options() const { return folder_.Path() / "Options"; }
    boost::filesystem::path Store() const { return Options() / "PinCode.db"; }
};

// Nothing is in the folder before StartLock, so the store's mode and the values read are those the
// lock itself gives a new file.
TEST_F(StoreTest, AFreshStoreIsPrivateAndReadsAsLockOnWithoutPinAddressOrSetUp) {
    StartLock();
    EXPECT_EQ(ModeOf(Store()), 0600u);
    EXPECT_TRUE(options_->Enabled());
    EXPECT_FALSE(options_->PinCodeExists());
    EXPECT_EQ(options_->RetrievalEmail(), L"");
    EXPECT_FALSE(options_->PinSetupCompleted());
    EXPECT_TRUE(director_->PinConfirmedFor(UserA)) << "no PIN: nothing to confirm";
}

TEST_F(StoreTest, ThePinIsNeverKeptOrToldInAnyForm) {
    StartLock();
    const std::string pin = "73915";
    options_->SetPin(StringHelper::ToWide(pin));
    options_->RetrievalEmail(L"owner@example.org");
    options_->Enable(false);
    EXPECT_TRUE(options_->PinCodeExists());
    EXPECT_TRUE(options_->PinSetupCompleted()) << "a PIN completes the set-up";
    EXPECT_EQ(options_->CurrentPinCode(), L"") << "the PIN is never given back";
    // The listener adds the text it is told after "pin ", so a signal carrying the PIN would be
    // recorded as "pin 73915" and this count would be 0.
    EXPECT_EQ(events_->Count("pin "), 1u) << "the change is told with an empty text";
    director_->ForcePinFor(UserA, StringHelper::ToWide(pin));
    EXPECT_TRUE(director_->PinConfirmedFor(UserA));
    // StartLock builds a new director, so the values checked next have to come from the file and
    // not from memory.
    StopLock();
    StartLock();
    EXPECT_TRUE(options_->PinCodeExists()) << "kept over a restart";
    EXPECT_FALSE(options_->Enabled());
    EXPECT_EQ(options_->RetrievalEmail(), L"owner@example.org");
    // The lock is stopped and joined first, so none of its workers changes a file while the bytes
    // are searched.
    StopLock();

    // The whole folder is searched and not just PinCode.db, so a journal that SQLite left beside
    // it would count too. Both the plain and the UTF-16 spelling are looked for.
    for (const auto& entry : boost::filesystem::directory_iterator(Options())) {
        const std::string bytes = ReadFile(entry.path());
        EXPECT_EQ(bytes.find(pin), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find(Utf16(pin)), std::string::npos) << entry.path();
    }
    // The logger belongs to the fixture and is not cleared in this test, so the lines of both runs
    // are checked.
    for (const auto& line : logger_->Lines()) {
        EXPECT_EQ(line.message.find(StringHelper::ToWide(pin)), std::wstring::npos);
        EXPECT_EQ(line.message.find(L"owner@example.org"), std::wstring::npos);
    }
}

// On a full disk every setting stays as stored: each setter throws why, and no signal announces the change.
TEST_F(StoreTest, OnAFullDiskEverySettingIsRefusedWithTheReasonAndNothingIsAnnounced) {
    // The store gets a file system of 512 KiB of its own, small enough to fill. Where it cannot be
    // mounted the test is skipped with the reason.
    const CorvaneTestSupport::SmallFileSystem small(folder_.Path() / "small", 512 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const boost::filesystem::path& root) {
        StartLock(root / "Options");
        // Stored while there is still room, so that the refused change of address has an earlier
        // value that must survive it.
        options_->RetrievalEmail(L"owner@example.org");
        CorvaneTestSupport::SmallFileSystem::Fill(root / "filler");
        // The address change above was already told to the first Events. A new one starts empty,
        // and destroying the old one ends its connections, so only what the refused setters raise
        // is counted.
        events_ = std::make_unique<Events>();
        events_->Connect(*director_->Signals());

        const std::string refused = "the PIN lock's settings could not be stored: the service's data disk is full";
        // Each call asks for a value other than the current one: on to off, another address, no
        // PIN to a PIN, set-up open to completed. A change that slipped through would therefore
        // show in the checks below.
        CorvaneTestSupport::ExpectEachRefused({
            {"switch", [&] { options_->Enable(false); }, refused},
            {"address", [&] { options_->RetrievalEmail(L"other@example.org"); }, refused},
            {"PIN", [&] { options_->SetPin(L"2468"); }, refused},
            {"set-up", [&] { options_->PinSetupCompleted(true); }, refused},
        });
        // Read from the lock that is still running, so this also shows that its values in memory
        // did not run ahead of the failed write.
        EXPECT_TRUE(options_->Enabled());
        EXPECT_EQ(options_->RetrievalEmail(), L"owner@example.org");
        EXPECT_FALSE(options_->PinCodeExists());
        EXPECT_FALSE(options_->PinSetupCompleted());
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(events_->All().empty()) << events_->All().front();
        // Stopped here because the small file system is destroyed at the end of the test body,
        // before the fixture's destructor would stop the lock.
        StopLock();
    });
}

// The settings row as earlier versions wrote it: read back as it was, each change in its own column, a fresh store of
// the same layout, and a store of a version before a setting's column gains it and reads the setting's first value.
TEST_F(StoreTest, AStoreEarlierVersionsWroteReadsBackTheSameAndKeepsItsLayout) {
    // The order of the columns matters as well as their names, because the list is compared with
    // that of a fresh store in table order.
    const std::string earlierTable =
        "CREATE TABLE pin_code_options (id INTEGER PRIMARY KEY, enabled INTEGER, pin_hash BLOB, pin_salt BLOB, "
        "pin_iterations INTEGER, email TEXT, setup_completed INTEGER NOT NULL DEFAULT 0, recovery_hash BLOB, "
        "recovery_salt BLOB, recovery_iterations INTEGER, recovery_expires INTEGER, mail_out_last INTEGER, "
        "mail_out_day INTEGER, mail_out_count INTEGER, migrated INTEGER NOT NULL DEFAULT 0)";
    // Lists the column names in the order of their position. Types and defaults are not part of
    // the comparison.
    const auto columns = [this] {
        sqlitepp::session store(Store().string());
        std::vector<std::string> names;
        std::string name;
        sqlitepp::statement select(store);
        select << "SELECT name FROM pragma_table_info('pin_code_options') ORDER BY cid", sqlitepp::into(name);
        while (select.exec()) names.push_back(name);
        return names;
    };
    // Makes a store by hand, past the lock. The inner block closes the session before the mode is
    // set, and the mode has to be 0600 because the lock refuses a store that others may read. A
    // failing ASSERT leaves only this lambda, not the test.
    const auto write = [this](const std::string& statements) {
        boost::filesystem::create_directories(Options());
        {
            sqlitepp::session store(Store().string());
            store.exec(statements);
        }
        ASSERT_EQ(::chmod(Store().c_str(), 0600), 0);
    };

    // Started and stopped just to have the lock create its own store, whose columns are then read
    // as the model.
    StartLock();
    StopLock();
    const std::vector<std::string> fresh = columns();
    boost::filesystem::remove(Store());
    write(earlierTable);
    EXPECT_EQ(columns(), fresh) << "a fresh store has the layout earlier versions made";
    boost::filesystem::remove(Store());

    // Off, an address and a completed set-up are each the opposite of what a fresh store reads as,
    // so the values read back can only come from this row.
    write(earlierTable +
          "; INSERT INTO pin_code_options (id, enabled, email, setup_completed, migrated) VALUES (1, 0, "
          "'owner@example.org', 1, 1)");
    StartLock();
    EXPECT_FALSE(options_->Enabled());
    EXPECT_EQ(options_->RetrievalEmail(), L"owner@example.org");
    EXPECT_TRUE(options_->PinSetupCompleted());
    // Changes one setting alone; the direct query after the stop then shows enabled turned from 0
    // to 1 with the address and the set-up flag untouched.
    options_->Enable(true);
    StopLock();
    {
        // Reads the row with plain SQL, so the columns themselves are checked and not the lock's
        // view of them. The block closes the session before the file is removed.
        sqlitepp::session store(Store().string());
        std::int64_t enabled = 0, completed = 0;
        std::string email;
        sqlitepp::statement select(store);
        select << "SELECT enabled, email, setup_completed FROM pin_code_options WHERE id = 1", sqlitepp::into(enabled),
            sqlitepp::into(email), sqlitepp::into(completed);
        ASSERT_TRUE(select.exec());
        EXPECT_EQ(enabled, 1);
        EXPECT_EQ(email, "owner@example.org");
        EXPECT_EQ(completed, 1);
    }
    boost::filesystem::remove(Store());

    // Before the address and the set-up flag: the lock switched off.
    write(
        "CREATE TABLE pin_code_options (id INTEGER PRIMARY KEY, enabled INTEGER, pin_hash BLOB, pin_salt BLOB, "
        "pin_iterations INTEGER, recovery_hash BLOB, recovery_salt BLOB, recovery_iterations INTEGER, "
        "recovery_expires INTEGER, mail_out_last INTEGER, mail_out_day INTEGER, mail_out_count INTEGER, migrated "
        "INTEGER NOT NULL DEFAULT 0); INSERT INTO pin_code_options (id, enabled, migrated) VALUES (1, 0, 1)");
    StartLock();
    // A fresh store reads as on, so off shows that the old table was extended and not replaced.
    EXPECT_FALSE(options_->Enabled()) << "the stored switch";
    EXPECT_EQ(options_->RetrievalEmail(), L"");
    EXPECT_FALSE(options_->PinSetupCompleted());
    options_->RetrievalEmail(L"owner@example.org");
    EXPECT_EQ(options_->RetrievalEmail(), L"owner@example.org") << "the column gained is written";
    EXPECT_FALSE(options_->Enabled()) << "the other settings kept";
}

// Each case puts a file in the store's place and starts the lock over it. The lock must then act
// as switched on with a PIN that no entry matches, refuse changes and leave the file as it was.
TEST_F(StoreTest, AStoreThatIsNotTheServicesAloneKeepsTheLockShut) {
    const struct {
        const char* what;
        std::function<void(const boost::filesystem::path&)> make;
        // Giving a file to another user needs root, so such a case is passed over when the test
        // runs without it.
        bool rootOnly;
    } cases[] = {
        {"readable by others",
         [](const boost::filesystem::path& file) {
             // An empty file is a valid empty database to SQLite, so the mode is the only reason
             // left to refuse it.
             WriteFile(file, "");
             ::chmod(file.c_str(), 0644);
         },
         false},
        {"writable by the group",
         [](const boost::filesystem::path& file) {
             // With 0620 the group may write but not read, which shows that write access alone is
             // enough for a refusal.
             WriteFile(file, "");
             ::chmod(file.c_str(), 0620);
         },
         false},
        {"a link",
         [](const boost::filesystem::path& file) {
             // The target has the right mode and owner, so only the link itself can be the reason.
             // The link is relative and resolves in the store's own folder.
             WriteFile(file.parent_path() / "elsewhere.db", "");
             ::chmod((file.parent_path() / "elsewhere.db").c_str(), 0600);
             boost::filesystem::create_symlink("elsewhere.db", file);
         },
         false},
        {"no database",
         [](const boost::filesystem::path& file) {
             // Mode and owner are in order here; the content fails because it lacks the header of
             // an SQLite file.
             WriteFile(file, std::string(4096, 'x'));
             ::chmod(file.c_str(), 0600);
         },
         false},
        {"another user's",
         [](const boost::filesystem::path& file) {
             WriteFile(file, "");
             ::chmod(file.c_str(), 0600);
             // A failing ASSERT returns from this lambda only, and the round goes on.
             ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
         },
         true},
    };
    int round = 0;
    for (const auto& c : cases) {
        if (c.rootOnly && ::geteuid() != 0) continue;
        // Each case gets a folder of its own, "store 0", "store 1" and so on, so no file of an
        // earlier case is met. A skipped case uses up no number.
        const boost::filesystem::path options = folder_.Path() / ("store " + std::to_string(round++));
        boost::filesystem::create_directories(options);
        c.make(options / "PinCode.db");
        const std::string before =
            boost::filesystem::is_symlink(options / "PinCode.db") ? std::string() : ReadFile(options / "PinCode.db");
        // The logger outlives the rounds; without clearing it the count of exactly one error line
        // would fail from the second case on.
        logger_->Clear();
        StartLock(options);
        EXPECT_EQ(Logged(Logger::LevelError, L"The PIN store is unreadable"), 1u) << c.what;
        EXPECT_TRUE(options_->Enabled()) << c.what;
        // Must be true: a lock without a PIN has nothing to confirm and would count every user as
        // confirmed.
        EXPECT_TRUE(options_->PinCodeExists()) << c.what;
        // An empty entry is tried as well as a plausible one, since neither may pass for the PIN
        // that cannot be read.
        director_->ForcePinFor(UserA, L"");
        director_->ForcePinFor(UserA, L"1234");
        EXPECT_FALSE(director_->PinConfirmedFor(UserA)) << c.what << ": nothing confirms";
        const std::string refused = "the PIN lock's settings could not be stored: the PIN store cannot be read";
        EXPECT_EQ(CorvaneTestSupport::Thrown([&] { options_->SetPin(L"1234"); }), refused) << c.what;
        EXPECT_EQ(CorvaneTestSupport::Thrown([&] { options_->Enable(false); }), refused) << c.what;
        EXPECT_TRUE(options_->Enabled()) << c.what << ": no change is made";
        EXPECT_EQ(events_->Count("pin "), 0u) << c.what;
        // The wait for "requested" shows that the lock took up the change and asked for the PIN.
        // No PIN can confirm it, so "held" must not reach the journal by the time the lock is
        // stopped.
        Change(UserA, "held");
        ASSERT_TRUE(events_->WaitFor("requested")) << c.what;
        StopLock();
        if (!boost::filesystem::is_symlink(options / "PinCode.db")) {
            EXPECT_EQ(ReadFile(options / "PinCode.db"), before) << c.what << ": the file is left alone";
        }
    }
    // Checked once for all rounds, after every lock has been joined: a change let through in any
    // of them would have left its entry.
    EXPECT_TRUE(journal_.Entries().empty());
}

// An older PIN kept by the parental-control module, encrypted with a legacy pair of the test's own.
class MigrationTest : public PinLockFixture {
  protected:
    MigrationTest() { CorvaneCommon::ModuleKeys::ResetLogForTesting(); }

    boost::filesystem::path Options() const { return folder_.Path() / "Tallomir" / "Corvane 11" / "Options"; }
    boost::filesystem::path OldDatabase() const { return Options() / "ParentalControl.db"; }

    // The hexadecimal texts must spell the same bytes as LegacyKey and LegacyVector, for example
    // 0A for the key's byte 10, or the lock could not decrypt what WriteOldDatabase encrypts.
    void WriteKeys() {
        const boost::filesystem::path file = Options() / "ModuleKeys.json";
        WriteFile(file, R"({"pin_code_legacy": {"key": "000102030405060708090A0B0C0D0E0F", )"
                        R"("vector": "F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF"}})");
        ::chmod(file.c_str(), 0600);
    }
    // The values are inserted by position, so `columns` must name the PIN, the address and then,
    // if wanted, the protection flag. Whether the flag's name occurs in the text decides if a
    // third value is bound. Empty texts are encrypted too, and `key` can differ from the pair in
    // the keys file.
    void WriteOldDatabase(const std::wstring& pin, const std::wstring& email, bool protection,
                          const std::string& columns =
                              "security_pin TEXT, retrieval_email TEXT, "
                              "security_pin_protection INTEGER",
                          const CryptHelper::Key& key = LegacyKey) {
        boost::filesystem::create_directories(Options());
        sqlitepp::session old(OldDatabase().string());
        old.exec("CREATE TABLE parental_control_options (id INTEGER PRIMARY KEY, " + columns + ")");
        sqlitepp::statement insert(old);
        if (columns.find("security_pin_protection") != std::string::npos) {
            insert << "INSERT INTO parental_control_options VALUES (1, :pin, :email, :protection)",
                sqlitepp::use(CryptHelper::EncryptText(pin, key, LegacyVector)),
                sqlitepp::use(CryptHelper::EncryptText(email, key, LegacyVector)), sqlitepp::use(protection);
        } else {
            insert << "INSERT INTO parental_control_options VALUES (1, :pin, :email)",
                sqlitepp::use(CryptHelper::EncryptText(pin, key, LegacyVector)),
                sqlitepp::use(CryptHelper::EncryptText(email, key, LegacyVector));
        }
        insert.exec();
    }

    static constexpr CryptHelper::Key LegacyKey = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    static constexpr CryptHelper::InitializationVector LegacyVector = {0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7,
                                                                       0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
    // folder_ is a member of the base class, so it exists before this one is initialised and
    // outlives it.
    CorvaneTestSupport::ScopedEnvironment common_{"CORVANE_COMMON_APPDATA", folder_.Path().string()};
};

TEST_F(MigrationTest, TheOldPinIsTakenOverOnceAndNeverOverANewerOne) {
    WriteKeys();
    WriteOldDatabase(L"8642", L"parent@example.org", false);
    // Taken before the first start, so the comparison at the end covers all three runs of the
    // lock.
    const std::string before = ReadFile(OldDatabase());
    StartLock(Options());
    EXPECT_EQ(Logged(Logger::LevelInfo, L"Old security pincode migration successfully completed."), 1u);
    EXPECT_TRUE(options_->PinCodeExists());
    EXPECT_EQ(options_->RetrievalEmail(), L"parent@example.org");
    // The old protection flag was false and becomes the switch; without the migration the lock
    // would read as on.
    EXPECT_FALSE(options_->Enabled());
    // Unlike SetPin, taking over a PIN leaves the set-up open.
    EXPECT_FALSE(options_->PinSetupCompleted());
    EXPECT_TRUE(events_->All().empty()) << "the migration raises no signal";
    // Confirming with 8642 shows that the PIN was decrypted correctly, which PinCodeExists alone
    // would not.
    director_->ForcePinFor(UserA, L"8642");
    EXPECT_TRUE(director_->PinConfirmedFor(UserA));

    options_->SetPin(L"1111");
    options_->Enable(true);
    StopLock();
    StartLock(Options());
    director_->ForcePinFor(UserA, L"1111");
    EXPECT_TRUE(director_->PinConfirmedFor(UserA)) << "the newer PIN stays";
    EXPECT_TRUE(options_->Enabled());
    // The log is not cleared between the runs, so a count still at one shows that the second start
    // migrated nothing.
    EXPECT_EQ(Logged(Logger::LevelInfo, L"Old security pincode migration successfully completed."), 1u);

    // Cleared PIN: the marker still says the migration was made.
    options_->SetPin(L"");
    // If an absent PIN were taken as the sign of a store not yet migrated, this restart would
    // bring 8642 back.
    StopLock();
    StartLock(Options());
    EXPECT_FALSE(options_->PinCodeExists());
    EXPECT_EQ(ReadFile(OldDatabase()), before) << "the old database is never changed";
}

TEST_F(MigrationTest, NothingIsWrittenWhenTheOldValuesCannotBeHad) {
    CryptHelper::Key otherKey = LegacyKey;
    // Flips a single bit, turning the key's byte 3 from 0x03 into 0x43, while the keys file still
    // holds the unchanged pair.
    otherKey[3] ^= 0x40;
    const struct {
        const char* what;
        bool keys;
        std::function<void()> make;
        // Part of the line the lock is expected to log, which tells the reasons apart where the
        // settings read the same.
        const wchar_t* line;
    } cases[] = {
        {"no pair configured", false, [this] { WriteOldDatabase(L"8642", L"parent@example.org", true); },
         L"Module key pair pin_code_legacy is not available"},
        {"another pair", true,
         [&] {
             WriteOldDatabase(L"8642", L"parent@example.org", true,
                              "security_pin TEXT, retrieval_email TEXT, security_pin_protection INTEGER", otherKey);
         },
         L"does not decrypt"},
        {"no address", true, [this] { WriteOldDatabase(L"8642", L"", true); }, L"does not decrypt"},
        {"a column missing", true,
         [this] { WriteOldDatabase(L"8642", L"parent@example.org", true, "security_pin TEXT, retrieval_email TEXT"); },
         L"ParentalControl options cannot be read"},
        {"no old database", true, [] {}, L"ParentalControl options database not found"},
    };
    for (const auto& c : cases) {
        // Removes the store, the keys and the old database of the case before, so neither its keys
        // nor its migration marker can decide this one.
        boost::filesystem::remove_all(Options());
        boost::filesystem::create_directories(Options());
        CorvaneCommon::ModuleKeys::ResetLogForTesting();
        if (c.keys) WriteKeys();
        c.make();
        // Cleared after the files are prepared and just before the start, so a matching line can
        // only come from this case.
        logger_->Clear();
        StartLock(Options());
        // The PIN and the address are taken over together or not at all: in the case without an
        // address the PIN was encrypted with the right key and still must not appear.
        EXPECT_FALSE(options_->PinCodeExists()) << c.what;
        EXPECT_EQ(options_->RetrievalEmail(), L"") << c.what;
        EXPECT_TRUE(options_->Enabled()) << c.what;
        EXPECT_TRUE(WaitForLine(c.line)) << c.what;
        StopLock();
    }
}

TEST_F(MigrationTest, AnOldDatabaseThatIsALinkIsNotRead) {
    WriteKeys();
    WriteOldDatabase(L"8642", L"parent@example.org", true);
    // The database keeps its valid content and the keys are in place, so the link is the only
    // thing that can stop the migration.
    boost::filesystem::rename(OldDatabase(), Options() / "elsewhere.db");
    boost::filesystem::create_symlink("elsewhere.db", OldDatabase());
    StartLock(Options());
    EXPECT_FALSE(options_->PinCodeExists());
    EXPECT_EQ(Logged(Logger::LevelWarning, L"ParentalControl options database is a link"), 1u);
}

}  // namespace
}  // namespace PinCodeTests
