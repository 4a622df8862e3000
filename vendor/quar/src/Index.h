#pragma once

#include "sqlitepp/sqlitepp.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace QuarantineStore {

// One row of the index. Texts are bytes: the path as the file system spells it, the threat name as UTF-8 with
// the suite's lossless escapes.
struct RecordRow {
    enum State : std::int64_t { Adding = 0, Stored = 1 };

    std::int64_t sequence = 0;
    std::string id;
    std::int64_t state = Adding;
    std::string originalPath;
    std::string threatName;
    std::int64_t objectStatus = 0;
    std::int64_t owner = 0;
    std::int64_t group = 0;
    std::int64_t mode = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t size = 0;
    std::int64_t quarantinedSeconds = 0;
    // The folder that held the original when it was added, which a caller must have been able to pass through;
    // -1 where the record predates them or the folder could not be looked at.
    std::int64_t parentOwner = -1;
    std::int64_t parentGroup = -1;
    std::int64_t parentMode = -1;
    // Every folder on the original's path that not everyone may pass through (the parent among them), each as
    // "owner group mode" in decimal on a line of its own; only where foldersKnown (records of format 3 on).
    bool foldersKnown = false;
    std::string closedFolders;

    // One closed folder.
    struct Folder {
        std::uint32_t owner;
        std::uint32_t group;
        std::uint32_t mode;
    };
    // The closed folders read back; false when the text is not what the store writes.
    bool ClosedFolders(std::vector<Folder>& folders) const;
    static std::string FolderLine(std::uint32_t owner, std::uint32_t group, std::uint32_t mode);

    // The values a restore relies on are in range (a damaged or edited index may hold anything).
    bool Restorable() const;
};

// What only the finished file tells: written when a record becomes stored.
struct StoredFacts {
    std::int64_t size = 0;
    std::int64_t owner = 0;
    std::int64_t group = 0;
    std::int64_t mode = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
};

// The store's index database (table `records`). A record is first written in state Adding, before any file of
// it exists, and becomes Stored once its content file is complete; only stored records are listed, restored or
// deleted. So after a crash every file of the store can be told apart: a row in state Adding marks work to
// finish or undo (see Store), a file without a row is a leftover.
//
// Format 2 added the parent folder's owner, group and mode; an index of format 1 gains them (as -1) when opened.
// Format 3 added the closed folders of the whole path; an older index gains them as not known when opened, and its
// records keep every other value.
//
// Threads: one mutex serialises every statement and transaction on the session; each method is one unit.
// Every method throws sqlitepp::exception when the database cannot be read or written.
class Index {
  public:
    // Opens (and creates, when empty) the database; refuses one that fails SQLite's quick check or has a newer
    // format than this store knows.
    explicit Index(const std::string& path);

    void Insert(const RecordRow& row);
    // Inserts the row unless its owner's records, with it, would pass `records` or `bytes`, or the records of every
    // owner but those in `machines` (root's, the store's own user's), with it, would pass `usersBytes` (the row's size
    // counts, and so do records still being added): one unit, so two adds at once never both pass a bound.
    enum class Within { Inserted, TooManyRecords, TooManyBytes, UsersFull };
    Within InsertWithin(const RecordRow& row, std::int64_t records, std::int64_t bytes, std::int64_t usersBytes,
                        const std::vector<std::int64_t>& machines);
    // False when the record is not (any more) in state Adding, and, when `withinCounted`, when the facts' size is
    // more than the record counted while it was being added (what InsertWithin checked the owner's share on), so
    // what an owner holds never passes what was checked: the look and the change are one statement under the lock.
    bool MarkStored(const std::string& id, const StoredFacts& facts, bool withinCounted = true);
    // Removes the record when it is in the given state; false when there was none.
    bool Remove(const std::string& id, std::int64_t state);
    std::optional<RecordRow> FindStored(const std::string& id);
    // Stored records with after < sequence <= upTo, in order, at most `limit` of them.
    std::vector<RecordRow> StoredPage(std::int64_t after, std::int64_t upTo, std::int64_t limit);
    std::int64_t LastSequence();
    // Removes every stored record at once; the ids of those removed.
    std::vector<std::string> RemoveAllStored();
    std::vector<RecordRow> AllInState(std::int64_t state);
    // The ids of every record, whatever its state.
    std::vector<std::string> AllIds();

  private:
    // The insert itself, under the lock.
    void InsertRow(const RecordRow& row);
    std::vector<RecordRow> Select(const std::string& condition, const std::vector<sqlitepp::use_binder>& values);

    std::mutex mutex_;
    sqlitepp::session session_;
};

}  // namespace QuarantineStore
