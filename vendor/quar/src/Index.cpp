/*
 * Keeps the quarantine records in one SQLite table and brings older formats of it up to date on
 * opening. A record is inserted first, turned from Adding to Stored by MarkStored once its facts
 * are final, and later removed by id and state; the listing calls read it in between. The public
 * methods take `mutex_` themselves, while Select and InsertRow expect it to be held already,
 * because locking a std::mutex twice on one thread is undefined. Steps that must agree with each
 * other share one immediate transaction.
 */
#include "Index.h"

#include "RecordId.h"

#include <limits>

namespace QuarantineStore {

namespace {

// Raising this needs a further upgrade step in the constructor, which otherwise leaves the file at
// the older number.
constexpr std::int64_t SchemaVersion = 3;

// The order must match the list of outputs in Select, which are bound by position.
const char* const Columns =
    "sequence, id, state, original_path, threat_name, object_status, owner, owner_group, mode, modified_seconds, "
    "modified_nanoseconds, size, quarantined_seconds, parent_owner, parent_group, parent_mode, folders_known, "
    "closed_folders";

// At most this many closed folders are read back: the store never writes more than a path can hold.
constexpr std::size_t MostClosedFolders = 4096;

// Reads decimal digits from `at` and leaves `at` on the first character after them: "1000 5" from
// 0 gives 1000 with `at` at 4. No digits at all is a failure.
bool ParseNumber(const std::string& text, std::size_t& at, std::uint64_t most, std::uint64_t& value) {
    const std::size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
        // Checked after each digit, so with limits of 32 bits the value cannot overflow. The
        // length test stops long runs of leading zeros.
        if (value > most || at - start > 12) return false;
        ++at;
    }
    return at > start;
}

std::string TextOf(const sqlitepp::blob& bytes) { return std::string(bytes.begin(), bytes.end()); }
sqlitepp::blob BlobOf(const std::string& text) { return sqlitepp::blob(text.begin(), text.end()); }

}  // namespace

// ClosedFolders reads these lines back, so both must keep the same form. The mode is written in
// decimal: owner 0, group 0 and mode 0755 give "0 0 493" and a line end.
std::string RecordRow::FolderLine(std::uint32_t owner, std::uint32_t group, std::uint32_t mode) {
    return std::to_string(owner) + " " + std::to_string(group) + " " + std::to_string(mode) + "\n";
}

// Empty text is valid and means no folders. On false, `folders` may hold the lines read before the
// bad one, so it must not be used.
bool RecordRow::ClosedFolders(std::vector<Folder>& folders) const {
    folders.clear();
    std::size_t at = 0;
    while (at < closedFolders.size()) {
        std::uint64_t owner = 0, group = 0, mode = 0;
        if (folders.size() >= MostClosedFolders) return false;
        // The bounds test stands before `at++`, so text that is cut off is refused without reading
        // past its end.
        if (!ParseNumber(closedFolders, at, UINT32_MAX, owner) || at >= closedFolders.size() ||
            closedFolders[at++] != ' ')
            return false;
        if (!ParseNumber(closedFolders, at, UINT32_MAX, group) || at >= closedFolders.size() ||
            closedFolders[at++] != ' ')
            return false;
        if (!ParseNumber(closedFolders, at, 07777, mode) || at >= closedFolders.size() || closedFolders[at++] != '\n')
            return false;
        folders.push_back(
            {static_cast<std::uint32_t>(owner), static_cast<std::uint32_t>(group), static_cast<std::uint32_t>(mode)});
    }
    return true;
}

// Checks a row read from the index before it is acted on, since the columns can hold any 64-bit
// integer. The ranges are those of a 32-bit id, of permission bits up to 07777 and of nanoseconds
// below one second.
bool RecordRow::Restorable() const {
    const bool parentKnown = parentOwner >= 0 && parentOwner <= UINT32_MAX && parentGroup >= 0 &&
                             parentGroup <= UINT32_MAX && parentMode >= 0 && parentMode <= 07777;
    // The parent's three values are either all known or all -1; a mixture is refused.
    const bool parentUnknown = parentOwner == -1 && parentGroup == -1 && parentMode == -1;
    std::vector<Folder> folders;
    // Folder text may be present only when the row says the folders are known. The parsed list is
    // thrown away, as only its validity counts here.
    return IsRecordId(id) && owner >= 0 && owner <= UINT32_MAX && group >= 0 && group <= UINT32_MAX && mode >= 0 &&
           mode <= 07777 && modifiedNanoseconds >= 0 && modifiedNanoseconds < 1000000000 &&
           (parentKnown || parentUnknown) && (foldersKnown ? ClosedFolders(folders) : closedFolders.empty());
}

// Opens or creates the database and runs the upgrade steps one after another, so a new file passes
// through formats 1, 2 and 3 in a single call. A failure throws, and no Index comes into being.
Index::Index(const std::string& path) {
    session_.open(path, sqlitepp::open_flags::read_write | sqlitepp::open_flags::create |
                            sqlitepp::open_flags::full_mutex | sqlitepp::open_flags::no_follow);
    std::lock_guard<std::mutex> lock(mutex_);
    {
        // A file that is no database, or a damaged one, is refused here rather than half-read later.
        std::string verdict;
        sqlitepp::statement check(session_);
        check << "pragma quick_check", sqlitepp::into(verdict);
        if (!check.exec() || verdict != "ok") throw sqlitepp::exception(11, "the quarantine index is damaged");
    }
    // A newly created database reports version 0, which leads to the table being created below.
    std::int64_t version = 0;
    {
        sqlitepp::statement read(session_);
        read << "pragma user_version", sqlitepp::into(version);
        read.exec();
    }
    if (version > SchemaVersion)
        throw sqlitepp::exception(26, "the quarantine index has a newer format than this store knows");
    if (version == 0) {
        // The table and its version number are committed together, here and in the steps below, so
        // a crash leaves either the old format or the next one, never a mixture.
        sqlitepp::transaction creating(session_, sqlitepp::transaction::mode::immediate);
        session_.exec(
            "create table if not exists records("
            "sequence integer primary key autoincrement, "
            "id text not null unique, "
            "state integer not null, "
            "original_path blob not null, "
            "threat_name blob not null, "
            "object_status integer not null, "
            "owner integer not null, "
            "owner_group integer not null, "
            "mode integer not null, "
            "modified_seconds integer not null, "
            "modified_nanoseconds integer not null, "
            "size integer not null, "
            "quarantined_seconds integer not null);"
            "pragma user_version = 1");
        creating.commit();
        version = 1;
    }
    if (version == 1) {
        // Records of format 1 never knew their folder: -1 says so, and a restore for a caller treats it as such.
        sqlitepp::transaction upgrading(session_, sqlitepp::transaction::mode::immediate);
        session_.exec(
            "alter table records add column parent_owner integer not null default -1;"
            "alter table records add column parent_group integer not null default -1;"
            "alter table records add column parent_mode integer not null default -1;"
            "pragma user_version = 2");
        upgrading.commit();
        version = 2;
    }
    if (version == 2) {
        // Records of format 2 knew the parent folder only: 0 says so, and such a record goes back only to the
        // file's owner or an administrator.
        sqlitepp::transaction upgrading(session_, sqlitepp::transaction::mode::immediate);
        session_.exec(
            "alter table records add column folders_known integer not null default 0;"
            "alter table records add column closed_folders blob not null default x'';"
            "pragma user_version = 3");
        upgrading.commit();
    }
    // An owner's share is counted at every add; the index of it changes no format an older store reads.
    session_.exec("create index if not exists records_owner on records(owner)");
}

void Index::Insert(const RecordRow& row) {
    std::lock_guard<std::mutex> lock(mutex_);
    InsertRow(row);
}

// Inserts the row only if its owner's limits and the common limit still hold with it. Counting and
// inserting share one immediate transaction, so two adds cannot both count the same free room, not
// even through separate connections.
Index::Within Index::InsertWithin(const RecordRow& row, std::int64_t records, std::int64_t bytes,
                                  std::int64_t usersBytes, const std::vector<std::int64_t>& machines) {
    std::lock_guard<std::mutex> lock(mutex_);
    sqlitepp::transaction inserting(session_, sqlitepp::transaction::mode::immediate);
    std::int64_t held = 0;
    std::int64_t heldBytes = 0;
    std::int64_t usersHeld = 0;
    {
        // No state is asked for, so records still being added count as well and reserve their room
        // from the start.
        sqlitepp::statement count(session_);
        count << "select count(*), coalesce(sum(size), 0) from records where owner = ?", sqlitepp::into(held),
            sqlitepp::into(heldBytes), sqlitepp::use(row.owner);
        count.exec();
    }
    {
        // Adds up the sizes of all owners except those listed in `machines`.
        sqlitepp::statement count(session_);
        count << "select coalesce(sum(size), 0) from records where owner not in (select value from json_each(?))",
            sqlitepp::into(usersHeld), sqlitepp::use_set(machines);
        count.exec();
    }
    // With a limit of 10 records, 9 held lets this one in and 10 does not.
    if (held >= records) return Within::TooManyRecords;
    // Subtracting avoids an overflowing sum, and testing the row's own size first keeps the
    // difference from going negative. With a limit of 100 and 70 held, a size of 30 fits and 31 is
    // refused.
    if (row.size > bytes || heldBytes > bytes - row.size) return Within::TooManyBytes;
    if (row.size > usersBytes || usersHeld > usersBytes - row.size) return Within::UsersFull;
    InsertRow(row);
    inserting.commit();
    return Within::Inserted;
}

// The sequence is not given, so SQLite assigns it; with autoincrement a number is not used again
// after a removal, which paging by sequence relies on. The values are bound by position and must
// stay in the order of the column list. The caller holds `mutex_`.
void Index::InsertRow(const RecordRow& row) {
    sqlitepp::statement insert(session_);
    insert << "insert into records(id, state, original_path, threat_name, object_status, owner, owner_group, mode, "
              "modified_seconds, modified_nanoseconds, size, quarantined_seconds, parent_owner, parent_group, "
              "parent_mode, folders_known, closed_folders) "
              "values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        sqlitepp::use(row.id), sqlitepp::use(row.state), sqlitepp::use(BlobOf(row.originalPath)),
        sqlitepp::use(BlobOf(row.threatName)), sqlitepp::use(row.objectStatus), sqlitepp::use(row.owner),
        sqlitepp::use(row.group), sqlitepp::use(row.mode), sqlitepp::use(row.modifiedSeconds),
        sqlitepp::use(row.modifiedNanoseconds), sqlitepp::use(row.size), sqlitepp::use(row.quarantinedSeconds),
        sqlitepp::use(row.parentOwner), sqlitepp::use(row.parentGroup), sqlitepp::use(row.parentMode),
        sqlitepp::use(std::int64_t{row.foldersKnown ? 1 : 0}), sqlitepp::use(BlobOf(row.closedFolders));
    insert.exec();
}

// Works only on a record that is still Adding, so a second call for the same id changes nothing
// and returns false. With `withinCounted`, the final size must also not exceed the size the record
// was inserted with: 100 counted and 120 found leaves the row as it was and returns false.
bool Index::MarkStored(const std::string& id, const StoredFacts& facts, bool withinCounted) {
    std::lock_guard<std::mutex> lock(mutex_);
    sqlitepp::statement update(session_);
    // Without the bound the counted size is no bound at all: the largest a size may be.
    const std::int64_t counted = withinCounted ? facts.size : std::numeric_limits<std::int64_t>::min();
    // The condition sees the row's old size, since SQL evaluates it before the new values are set.
    update << "update records set state = ?, size = ?, owner = ?, owner_group = ?, mode = ?, modified_seconds = ?, "
              "modified_nanoseconds = ? where id = ? and state = ? and size >= ?",
        sqlitepp::use(static_cast<std::int64_t>(RecordRow::Stored)), sqlitepp::use(facts.size),
        sqlitepp::use(facts.owner), sqlitepp::use(facts.group), sqlitepp::use(facts.mode),
        sqlitepp::use(facts.modifiedSeconds), sqlitepp::use(facts.modifiedNanoseconds), sqlitepp::use(id),
        sqlitepp::use(static_cast<std::int64_t>(RecordRow::Adding)), sqlitepp::use(counted);
    update.exec();
    return update.changes() == 1;
}

// The state is part of the condition, so a record that has moved on since the caller looked is
// left alone and the result is false.
bool Index::Remove(const std::string& id, std::int64_t state) {
    std::lock_guard<std::mutex> lock(mutex_);
    sqlitepp::statement remove(session_);
    remove << "delete from records where id = ? and state = ?", sqlitepp::use(id), sqlitepp::use(state);
    remove.exec();
    return remove.changes() == 1;
}

// Runs the shared column list with a condition added to it as plain text; values belong in
// `values`, one for each question mark and in the same order. The caller holds `mutex_`.
std::vector<RecordRow> Index::Select(const std::string& condition, const std::vector<sqlitepp::use_binder>& values) {
    RecordRow row;
    sqlitepp::blob path;
    sqlitepp::blob threat;
    sqlitepp::blob id;
    sqlitepp::blob closed;
    std::int64_t foldersKnown = 0;
    sqlitepp::statement select(session_);
    select << std::string("select ") + Columns + " from records " + condition, sqlitepp::into(row.sequence),
        sqlitepp::into(id), sqlitepp::into(row.state), sqlitepp::into(path), sqlitepp::into(threat),
        sqlitepp::into(row.objectStatus), sqlitepp::into(row.owner), sqlitepp::into(row.group),
        sqlitepp::into(row.mode), sqlitepp::into(row.modifiedSeconds), sqlitepp::into(row.modifiedNanoseconds),
        sqlitepp::into(row.size), sqlitepp::into(row.quarantinedSeconds), sqlitepp::into(row.parentOwner),
        sqlitepp::into(row.parentGroup), sqlitepp::into(row.parentMode), sqlitepp::into(foldersKnown),
        sqlitepp::into(closed);
    for (const sqlitepp::use_binder& value : values) select, value;
    std::vector<RecordRow> rows;
    // Each step refills the same bound variables, so the row is completed from them and copied
    // before the next step overwrites it.
    while (select.exec()) {
        row.foldersKnown = foldersKnown != 0;
        row.closedFolders = TextOf(closed);
        row.id = TextOf(id);
        row.originalPath = TextOf(path);
        row.threatName = TextOf(threat);
        rows.push_back(row);
    }
    return rows;
}

// A record that is still being added is not found here, just as an unknown id is not.
std::optional<RecordRow> Index::FindStored(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<RecordRow> rows =
        Select("where id = ? and state = ?", {sqlitepp::use(id), sqlitepp::use(std::int64_t{RecordRow::Stored})});
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

// Continues by sequence and not by row offset, so removals between two pages neither skip nor
// repeat a record. With `after` 64 and `limit` 64, the page holds up to 64 stored rows starting at
// 65 or above.
std::vector<RecordRow> Index::StoredPage(std::int64_t after, std::int64_t upTo, std::int64_t limit) {
    std::lock_guard<std::mutex> lock(mutex_);
    return Select("where state = ? and sequence > ? and sequence <= ? order by sequence limit ?",
                  {sqlitepp::use(std::int64_t{RecordRow::Stored}), sqlitepp::use(after), sqlitepp::use(upTo),
                   sqlitepp::use(limit)});
}

// Looks at records in any state. An empty table gives 0, below the first sequence SQLite assigns,
// so a listing up to it is empty.
std::int64_t Index::LastSequence() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::int64_t last = 0;
    sqlitepp::statement select(session_);
    select << "select coalesce(max(sequence), 0) from records", sqlitepp::into(last);
    select.exec();
    return last;
}

// Returns the ids of just the rows it deleted, because both statements run in one transaction.
// Records still being added stay.
std::vector<std::string> Index::RemoveAllStored() {
    std::lock_guard<std::mutex> lock(mutex_);
    sqlitepp::transaction removing(session_, sqlitepp::transaction::mode::immediate);
    std::vector<std::string> ids;
    {
        // The block ends the select before the delete runs on the same table.
        sqlitepp::blob id;
        sqlitepp::statement select(session_);
        select << "select id from records where state = ?", sqlitepp::into(id),
            sqlitepp::use(std::int64_t{RecordRow::Stored});
        while (select.exec()) ids.push_back(TextOf(id));
    }
    sqlitepp::statement remove(session_);
    remove << "delete from records where state = ?", sqlitepp::use(std::int64_t{RecordRow::Stored});
    remove.exec();
    removing.commit();
    return ids;
}

// Ordered by sequence, so the oldest record of that state comes first.
std::vector<RecordRow> Index::AllInState(std::int64_t state) {
    std::lock_guard<std::mutex> lock(mutex_);
    return Select("where state = ? order by sequence", {sqlitepp::use(state)});
}

// Covers records in any state and promises no order. An id missing from the result had no row at
// the time of the call.
std::vector<std::string> Index::AllIds() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> ids;
    sqlitepp::blob id;
    sqlitepp::statement select(session_);
    select << "select id from records", sqlitepp::into(id);
    while (select.exec()) ids.push_back(TextOf(id));
    return ids;
}

}  // namespace QuarantineStore
