/*
 * Keeps the lock's state in one SQLite file, after checking that the file belongs to the service
 * alone. The constructor checks or creates the file, then builds the tables and the single row
 * with id 1 that the option reads and updates address. Any problem it records stays for the
 * object's life: each operation first passes through Require(), which throws while a problem is
 * set. Settings are read and written through templates that take their column names from the
 * settings table, while the PIN, recovery, mail-out and wrong-entry records use SQL of their own.
 * Absent rows and NULL values read as defaults, so a new store needs no filling in.
 */
#include "PinStore.h"

#include "CorvanePinCode/Settings.h"
#include "FileSystemHelper/Descriptor.h"
#include "FileSystemHelper/Folder.h"
#include "sqlitepp/exception.h"
#include "sqlitepp/statement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <type_traits>

namespace CorvanePinCode {
namespace Detail {

namespace {

const char* const FileName = "PinCode.db";

// A stored text longer than any the setters accept is damage, not an address.
constexpr std::size_t MaximumStoredText = 254;

// The module's columns of a setting's row (CorvanePinCode/Settings.h).
struct SettingColumn {
    const char* name;
    const char* declaration;
};

// Declared without a body on purpose: only the settings listed in CORVANE_PINCODE_SETTINGS get a
// specialization, so using any other row fails the build instead of reading a wrong column.
template <class Row>
constexpr SettingColumn ColumnOf();
// The # turns the column token into a string, so the name in the settings table is the very name
// used in the SQL.
#define CORVANE_DETAIL_PIN_COLUMN_OF(getter_, column_, declaration_) \
    template <>                                                      \
    constexpr SettingColumn ColumnOf<Setting::getter_>() {           \
        return {#column_, declaration_};                             \
    }
CORVANE_PINCODE_SETTINGS(CORVANE_SETTING_MODULE_COLUMNS, CORVANE_DETAIL_PIN_COLUMN_OF)
#undef CORVANE_DETAIL_PIN_COLUMN_OF

// The setting's column as the table's declaration has it.
template <class Row>
std::string Declared() {
    return std::string(ColumnOf<Row>().name) + " " + ColumnOf<Row>().declaration;
}

// Gives a store of an earlier version the settings' columns it lacks; their settings then read as their first values.
void AddMissingSettingColumns(sqlitepp::session& session) {
    // The row is passed only for its type; its value is never used.
    CorvaneCommon::Settings::ForEach(Setting::All(), [&session](auto row) {
        using Row = decltype(row);
        std::int64_t found = 0;
        sqlitepp::statement count(session);
        count << "SELECT count(*) FROM pragma_table_info('pin_code_options') WHERE name = :name", sqlitepp::into(found),
            sqlitepp::use(std::string(ColumnOf<Row>().name));
        count.exec();
        // SQLite has no "IF NOT EXISTS" for ADD COLUMN and fails on a duplicate, hence the count
        // first. A column name cannot be bound, so it is joined into the text, from compile-time
        // constants only.
        if (found == 0) session.exec("ALTER TABLE pin_code_options ADD COLUMN " + Declared<Row>());
    });
}

// Opens or creates the file as the store's rules say; the reason it may not be used, or empty.
std::string CheckFile(const boost::filesystem::path& optionsFolder) {
    const FileSystemHelper::Descriptor folder = FileSystemHelper::Folder::Create(optionsFolder, 0755);
    if (folder.Get() < 0) return "the options folder cannot be made (error " + std::to_string(errno) + ")";
    // O_EXCL makes this open succeed only when the file is new, which tells a fresh store, whose
    // mode is set here, from an existing one, which must pass the checks below.
    FileSystemHelper::Descriptor file(
        ::openat(folder.Get(), FileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.Get() >= 0) {
        // The umask must not decide who may read it.
        if (::fchmod(file.Get(), 0600) != 0) return "the new store's mode cannot be set";
        return std::string();
    }
    // Only EEXIST leads on to the checks of an existing file; any other error means there is
    // nothing to check.
    if (errno != EEXIST) return "the store cannot be created (error " + std::to_string(errno) + ")";
    // O_NOFOLLOW makes a symbolic link fail here. O_NONBLOCK keeps the open from hanging when the
    // name is a FIFO without a writer; the regular-file check then refuses it.
    file =
        FileSystemHelper::Descriptor(::openat(folder.Get(), FileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) return "the store cannot be opened (error " + std::to_string(errno) + ")";
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return "the store is not a regular file";
    if (status.st_uid != ::geteuid()) return "the store belongs to another user";
    // Any permission bit for group or others refuses the file: 0640 & 077 leaves 040, while 0600 &
    // 077 leaves 0.
    if ((status.st_mode & 077) != 0) return "the store may be read or written by other users";
    return std::string();
}

}  // namespace

PinStore::PinStore(const boost::filesystem::path& optionsFolder) {
    // Must come before the session opens: SQLite would otherwise create a missing file itself,
    // with a mode that depends on the umask.
    problem_ = CheckFile(optionsFolder);
    if (!problem_.empty()) return;
    try {
        session_.open((optionsFolder / FileName).string(),
                      sqlitepp::open_flags::default_flags | sqlitepp::open_flags::no_follow);
        // The settings' columns stand where they always stood among the lock's own.
        session_.exec("CREATE TABLE IF NOT EXISTS pin_code_options (id INTEGER PRIMARY KEY, " +
                      Declared<Setting::Enabled>() + ", pin_hash BLOB, pin_salt BLOB, pin_iterations INTEGER, " +
                      Declared<Setting::RetrievalEmail>() + ", " + Declared<Setting::PinSetupCompleted>() +
                      ", recovery_hash BLOB, recovery_salt BLOB, recovery_iterations INTEGER, recovery_expires "
                      "INTEGER, mail_out_last INTEGER, mail_out_day INTEGER, mail_out_count INTEGER, "
                      "migrated INTEGER NOT NULL DEFAULT 0);"
                      "CREATE TABLE IF NOT EXISTS pin_code_entries (uid INTEGER PRIMARY KEY, failures INTEGER NOT "
                      "NULL DEFAULT 0, locked_until INTEGER NOT NULL DEFAULT 0)");
        // Needs the table to exist, so it follows the CREATE. It also adds any listed setting that
        // the CREATE text does not name.
        AddMissingSettingColumns(session_);
        // The updates all say WHERE id = 1 and would change nothing, without an error, if this row
        // were missing. OR IGNORE leaves the values of an existing row alone.
        session_.exec("INSERT OR IGNORE INTO pin_code_options (id) VALUES (1)");
    } catch (const sqlitepp::exception& e) {
        // A database error does not leave the constructor; it becomes the problem that Require()
        // reports on each later call.
        problem_ = std::string("the store cannot be read: ") + e.what();
        session_.close();
    }
}

PinStore::~PinStore() = default;

// Throws a fixed text; the detailed reason is available from Problem().
void PinStore::Require() {
    if (!problem_.empty()) throw std::runtime_error("the PIN store cannot be read");
}

template <class Row>
typename Row::Value PinStore::ReadSetting() {
    Require();
    using Value = typename Row::Value;
    using Stored = std::conditional_t<std::is_same_v<Value, bool>, std::int64_t, Value>;
    // A bool is read as an integer, and the optional keeps NULL apart from a stored 0.
    std::optional<Stored> stored;
    sqlitepp::statement select(session_);
    select << std::string("SELECT ") + ColumnOf<Row>().name + " FROM pin_code_options WHERE id = 1",
        sqlitepp::into(stored);
    if (!select.exec() || !stored) return Row::DefaultValue();
    // Any number but 0 is true, so a stored 2 reads as on.
    if constexpr (std::is_same_v<Value, bool>)
        return *stored != 0;
    else
        return *stored;
}

template <class Row>
void PinStore::WriteSetting(const typename Row::Value& value) {
    Require();
    sqlitepp::statement update(session_);
    update << std::string("UPDATE pin_code_options SET ") + ColumnOf<Row>().name + " = :value WHERE id = 1",
        sqlitepp::use(value);
    update.exec();
}

// No row, no value or any value but 0 is on: the lock opens only when it was switched off.
bool PinStore::Enabled() { return ReadSetting<Setting::Enabled>(); }

void PinStore::SetEnabled(bool on) { WriteSetting<Setting::Enabled>(on); }

std::wstring PinStore::Email() {
    std::wstring email = ReadSetting<Setting::RetrievalEmail>();
    // A text of 254 characters is returned, one of 255 reads as no address; the stored value is
    // not changed.
    if (email.size() > MaximumStoredText) return std::wstring();
    return email;
}

void PinStore::SetEmail(const std::wstring& address) { WriteSetting<Setting::RetrievalEmail>(address); }

bool PinStore::SetupCompleted() { return ReadSetting<Setting::PinSetupCompleted>(); }

void PinStore::SetSetupCompleted(bool completed) { WriteSetting<Setting::PinSetupCompleted>(completed); }

// The select must yield hash, salt and iterations in this order, as the results are bound by
// position. Callers run Require() first.
std::optional<PinHash> PinStore::ReadHash(const char* select) {
    std::optional<sqlitepp::blob> hash;
    std::optional<sqlitepp::blob> salt;
    std::optional<std::int64_t> iterations;
    sqlitepp::statement statement(session_);
    statement << select, sqlitepp::into(hash), sqlitepp::into(salt), sqlitepp::into(iterations);
    // The hash alone decides whether a PIN exists. A missing salt or iteration count still gives a
    // record, with an empty salt or 0 iterations.
    if (!statement.exec() || !hash) return std::nullopt;
    // A record out of bounds is still a PIN: it matches nothing (PinHash::Matches), so the lock stays shut.
    PinHash read;
    read.hash = *hash;
    read.salt = salt.value_or(sqlitepp::blob());
    read.iterations = iterations.value_or(0);
    return read;
}

std::optional<PinHash> PinStore::Pin() {
    Require();
    return ReadHash("SELECT pin_hash, pin_salt, pin_iterations FROM pin_code_options WHERE id = 1");
}

// Without a value, NULL goes into the three PIN columns, and Pin() then finds none. The mail-out
// columns are left as they are, so a PIN change does not restart their count.
void PinStore::SetPin(const std::optional<PinHash>& pin) {
    Require();
    sqlitepp::statement update(session_);
    update << "UPDATE pin_code_options SET pin_hash = :hash, pin_salt = :salt, pin_iterations = :iterations, "
              "recovery_hash = NULL, recovery_salt = NULL, recovery_iterations = NULL, recovery_expires = NULL "
              "WHERE id = 1",
        pin ? sqlitepp::use(pin->hash) : sqlitepp::use(std::nullopt),
        pin ? sqlitepp::use(pin->salt) : sqlitepp::use(std::nullopt),
        pin ? sqlitepp::use(pin->iterations) : sqlitepp::use(std::nullopt);
    update.exec();
}

// Does not compare the end with the clock: an expired recovery PIN is still returned, and the
// caller must judge `expires`.
std::optional<PinHash> PinStore::Recovery(std::int64_t& expires) {
    Require();
    std::optional<std::int64_t> until;
    sqlitepp::statement select(session_);
    select << "SELECT recovery_expires FROM pin_code_options WHERE id = 1", sqlitepp::into(until);
    // Parsed as (exec && until) ? *until : 0, so a missing row or a NULL gives 0 and the caller's
    // variable is always assigned.
    expires = select.exec() && until ? *until : 0;
    return ReadHash("SELECT recovery_hash, recovery_salt, recovery_iterations FROM pin_code_options WHERE id = 1");
}

// Returns the count as stored, even when `day` is long past; nothing here resets it for a new day.
PinStore::MailOuts PinStore::ReadMailOuts() {
    Require();
    MailOuts read;
    std::optional<std::int64_t> last;
    std::optional<std::int64_t> day;
    std::optional<std::int64_t> count;
    sqlitepp::statement select(session_);
    select << "SELECT mail_out_last, mail_out_day, mail_out_count FROM pin_code_options WHERE id = 1",
        sqlitepp::into(last), sqlitepp::into(day), sqlitepp::into(count);
    if (select.exec()) {
        read.last = last.value_or(0);
        read.day = day.value_or(0);
        read.count = count.value_or(0);
    }
    return read;
}

// Replaces any earlier recovery PIN and leaves the PIN itself in force. The totals are written as
// given, not added to, so the caller passes the new ones.
void PinStore::RecordMailOut(const PinHash& recovery, std::int64_t expires, const MailOuts& mailOuts) {
    Require();
    sqlitepp::statement update(session_);
    update << "UPDATE pin_code_options SET recovery_hash = :hash, recovery_salt = :salt, recovery_iterations = "
              ":iterations, recovery_expires = :expires, mail_out_last = :last, mail_out_day = :day, mail_out_count "
              "= :count WHERE id = 1",
        sqlitepp::use(recovery.hash), sqlitepp::use(recovery.salt), sqlitepp::use(recovery.iterations),
        sqlitepp::use(expires), sqlitepp::use(mailOuts.last), sqlitepp::use(mailOuts.day),
        sqlitepp::use(mailOuts.count);
    update.exec();
}

bool PinStore::Migrated() {
    Require();
    std::int64_t migrated = 0;
    sqlitepp::statement select(session_);
    select << "SELECT migrated FROM pin_code_options WHERE id = 1", sqlitepp::into(migrated);
    // A missing row counts as not migrated.
    return select.exec() && migrated != 0;
}

// One way: no operation of this class sets the mark back to 0.
void PinStore::SetMigrated() {
    Require();
    session_.exec("UPDATE pin_code_options SET migrated = 1 WHERE id = 1");
}

PinStore::Entries PinStore::ReadEntries(std::uint32_t uid) {
    Require();
    Entries read;
    sqlitepp::statement select(session_);
    select << "SELECT failures, locked_until FROM pin_code_entries WHERE uid = :uid", sqlitepp::into(read.failures),
        sqlitepp::into(read.lockedUntil), sqlitepp::use(uid);
    // No row means no wrong entries and no lock-out, the state for which WriteEntries() keeps no
    // row.
    if (!select.exec()) return Entries();
    return read;
}

void PinStore::WriteEntries(std::uint32_t uid, const Entries& entries) {
    Require();
    sqlitepp::statement write(session_);
    // Only when both are 0 is there nothing to remember. With 5 failures and a lock-out already
    // past, the row stays, so the count goes on from 5.
    if (entries.failures == 0 && entries.lockedUntil == 0)
        write << "DELETE FROM pin_code_entries WHERE uid = :uid", sqlitepp::use(uid);
    else
        write << "INSERT OR REPLACE INTO pin_code_entries (uid, failures, locked_until) VALUES (:uid, :failures, "
                 ":locked_until)",
            sqlitepp::use(uid), sqlitepp::use(entries.failures), sqlitepp::use(entries.lockedUntil);
    write.exec();
}

}  // namespace Detail
}  // namespace CorvanePinCode
