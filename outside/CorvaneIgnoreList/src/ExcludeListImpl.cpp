/*
 * Runs both exclusion lists through one template: `ExtensionList` and `PathList` supply the SQL,
 * the entry type and the stored form of a text, and `ExcludeListImpl` supplies the steps. A text
 * goes through `Stored` before it is compared or inserted, so look-ups and additions agree on its
 * spelling. Database work is done under the shared mutex, and a change is complete before its
 * signal is raised with the lock released. Reads answer a failure with nothing, zero or false,
 * while changes log it and throw. For paths, an addition also records device and inode, which
 * `RecordedIdentity` gives back.
 */
#include "ExcludeListImpl.h"

#include "Logger/Log.h"
#include "PathHelper/PlainPath.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace CorvaneIgnoreList {
namespace Detail {

namespace {
const wchar_t* const Component = L"CorvaneIgnoreList";

// SQLite's limit and offset are signed: a count beyond them means "all", a first entry beyond them means none.
constexpr std::uint64_t Largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}  // namespace

const char* const ExtensionList::Name = "exclude extensions";
const char* const ExtensionList::Count = "select count(*) from exclude_extensions";
// Ids rise as entries are added, so ordering by id gives the order of addition and keeps the pages
// of an unchanged list from overlapping.
const char* const ExtensionList::Query =
    "select id, extension from exclude_extensions order by id limit :limit offset :offset";
// ASCII letters only, as NOCASE folds them: an extension is a file name's ending, and "EXE" and "exe" name the
// same kind of file for whoever excluded it.
const char* const ExtensionList::Exists = "select 1 from exclude_extensions where extension=:extension collate nocase";
const char* const ExtensionList::Insert = "insert into exclude_extensions(extension) values(:extension) returning id";
// The ids arrive as one JSON array that `json_each` turns into rows, so the statement's text is
// the same for one id or thousands.
const char* const ExtensionList::Delete =
    "delete from exclude_extensions where id in (select value from json_each(:ids)) returning id, extension";
const char* const ExtensionList::Clear = "delete from exclude_extensions";

boost::optional<std::wstring> ExtensionList::Stored(const std::wstring& text) {
    // One dot goes and no more: ".vmdk" becomes "vmdk", "..a" becomes ".a", and "." becomes empty,
    // which is refused. Letter case is kept as given, since the look-up does the folding.
    std::wstring stored = !text.empty() && text.front() == L'.' ? text.substr(1) : text;
    if (stored.empty()) return boost::none;
    return stored;
}

const char* const PathList::Name = "exclude paths";
const char* const PathList::Count = "select count(*) from exclude_paths";
const char* const PathList::Query = "select id, path from exclude_paths order by id limit :limit offset :offset";
const char* const PathList::Exists = "select 1 from exclude_paths where path=:path";
const char* const PathList::Insert = "insert into exclude_paths(path) values(:path) returning id";
const char* const PathList::Delete =
    "delete from exclude_paths where id in (select value from json_each(:ids)) returning id, path";
const char* const PathList::Clear = "delete from exclude_paths";

// Kept and compared as the path reads without its detours: "excl/../excl" is "excl", never a second entry beside it
// that no scanned path could ever match.
boost::optional<std::wstring> PathList::Stored(const std::wstring& text) {
    if (text.empty()) return boost::none;
    return PathHelper::PlainPath(text);
}

template <class List>
ExcludeListImpl<List>::ExcludeListImpl(std::shared_ptr<Database> database, boost::intrusive_ptr<SignalsImpl> signals)
    : database_(std::move(database)), signals_(std::move(signals)) {}

template <class List>
std::uint64_t ExcludeListImpl<List>::Count() {
    try {
        std::lock_guard<std::mutex> lock(database_->mutex);
        std::uint64_t count = 0;
        sqlitepp::statement statement(database_->session);
        statement << List::Count, sqlitepp::into(count);
        statement.exec();
        return count;
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
        return 0;
    }
}

template <class List>
void ExcludeListImpl<List>::Query(std::uint64_t first, std::uint64_t count, std::vector<Entry>& entries) {
    if (first > Largest || count == 0) return;
    // SQLite reads a negative limit as no limit, so a count of 2^64-1 becomes -1 and gives every
    // entry from `first` on.
    const std::int64_t limit = count > Largest ? -1 : static_cast<std::int64_t>(count);
    try {
        // Rows are gathered here first, so a failure part-way leaves the caller's vector as it
        // was.
        std::vector<Entry> found;
        {
            std::lock_guard<std::mutex> lock(database_->mutex);
            Entry entry;
            sqlitepp::statement statement(database_->session);
            statement << List::Query, sqlitepp::into(entry.Id), sqlitepp::into(List::Text(entry)), sqlitepp::use(limit),
                sqlitepp::use(static_cast<std::int64_t>(first));
            while (statement.exec()) found.push_back(entry);
        }
        entries.insert(entries.end(), found.begin(), found.end());
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

// A failed look-up answers false, just as an unlisted text does; only the log tells them apart.
template <class List>
bool ExcludeListImpl<List>::Exists(const std::wstring& text) {
    const boost::optional<std::wstring> stored = List::Stored(text);
    if (!stored) return false;
    try {
        std::lock_guard<std::mutex> lock(database_->mutex);
        return ExistsLocked(*stored);
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
        return false;
    }
}

// The caller must hold the mutex: `Add` calls this with it already locked, and a `std::mutex`
// cannot be taken twice by one thread. Whether a row came is the whole answer, so `found` is only
// a target for the column. Exceptions pass to the caller, which in `Add` gives up the whole batch.
template <class List>
bool ExcludeListImpl<List>::ExistsLocked(const std::wstring& stored) {
    std::int32_t found = 0;
    sqlitepp::statement statement(database_->session);
    statement << List::Exists, sqlitepp::into(found), sqlitepp::use(stored);
    return statement.exec();
}

// Stores the batch as a whole or not at all; refused and already listed texts are skipped without
// failing the rest.
template <class List>
void ExcludeListImpl<List>::Add(const std::vector<std::wstring>& texts) {
    std::vector<Entry> added;
    try {
        std::lock_guard<std::mutex> lock(database_->mutex);
        // Immediate mode takes SQLite's write lock at the start, so no other connection can insert
        // a text between the look-up and the insert.
        sqlitepp::transaction transaction(database_->session, sqlitepp::transaction::mode::immediate);
        for (const std::wstring& text : texts) {
            const boost::optional<std::wstring> stored = List::Stored(text);
            if (!stored) {
                CORVANE_LOG(Component, Logger::LevelWarning, L"Empty entry refused. List: " << List::Name);
                continue;
            }
            // A text already listed (an earlier one of this call included) is not listed twice.
            if (ExistsLocked(*stored)) continue;
            Entry entry;
            List::Text(entry) = *stored;
            sqlitepp::statement statement(database_->session);
            statement << List::Insert, sqlitepp::into(entry.Id), sqlitepp::use(*stored);
            statement.exec();
            // One step yields the new id; finalizing ends the insert before the same transaction
            // goes on to its next statement.
            statement.finalize();
            if constexpr (std::is_same_v<List, PathList>) {
                // The service's look, made once: the entry names this file or folder, whatever takes its path later.
                struct stat status {};
                // `stat` follows symbolic links, so the entry for a link records its target. When
                // it fails the entry is still added, and both columns keep their default of 0,
                // which means no identity.
                if (::stat(StringHelper::ToNarrow(*stored).c_str(), &status) == 0) {
                    sqlitepp::statement identity(database_->session);
                    // SQLite integers are signed 64-bit; the casts here and the ones back in
                    // `RecordedIdentity` keep the value's bits the same.
                    identity << "update exclude_paths set device=:device, inode=:inode where id=:id",
                        sqlitepp::use(static_cast<std::int64_t>(status.st_dev)),
                        sqlitepp::use(static_cast<std::int64_t>(status.st_ino)), sqlitepp::use(entry.Id);
                    identity.exec();
                }
            }
            added.push_back(entry);
        }
        transaction.commit();
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError,
                    L"Couldn't add. List: " << List::Name << L". Error: " << StringHelper::ToWide(error.what()));
        // Nothing was stored (the transaction rolled back): whoever asked must hear it, not take it for done.
        throw std::runtime_error(std::string("the exclusions could not be stored: ") + error.what());
    }
    // Raised past the end of the try block, because the mutex is not recursive and a slot that
    // called the list under it would deadlock.
    if (!added.empty()) RaiseAdded(added);
}

template <class List>
void ExcludeListImpl<List>::Delete(const std::vector<std::uint64_t>& ids) {
    std::vector<Entry> deleted;
    if (ids.empty()) return;
    try {
        std::lock_guard<std::mutex> lock(database_->mutex);
        // One statement over the whole list, however long; reading the returned rows to their end completes it.
        Entry entry;
        sqlitepp::statement statement(database_->session);
        statement << List::Delete, sqlitepp::into(entry.Id), sqlitepp::into(List::Text(entry)), sqlitepp::use_set(ids);
        while (statement.exec()) deleted.push_back(entry);
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError,
                    L"Couldn't delete. List: " << List::Name << L". Error: " << StringHelper::ToWide(error.what()));
        throw std::runtime_error(std::string("the exclusions could not be deleted: ") + error.what());
    }
    if (deleted.empty()) return;
    // Announced in the order asked, each once.
    std::map<std::uint64_t, Entry> found;
    // SQLite promises no order for returned rows, so they are keyed by id and then picked out in
    // the order of the request.
    for (Entry& entry : deleted) found.emplace(entry.Id, std::move(entry));
    deleted.clear();
    for (const std::uint64_t id : ids) {
        const auto entry = found.find(id);
        if (entry == found.end()) continue;
        deleted.push_back(std::move(entry->second));
        // Erasing makes a repeated id miss the second time: {7, 5, 99, 5} with 5 and 7 stored
        // announces 7, then 5.
        found.erase(entry);
    }
    RaiseDeleted(deleted);
}

// Unlike the other changes, this one is announced even when the table was already empty. The id
// counter survives, so later entries continue after the highest id given.
template <class List>
void ExcludeListImpl<List>::Clear() {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Clear " << List::Name);
    try {
        std::lock_guard<std::mutex> lock(database_->mutex);
        database_->session.exec(List::Clear);
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError,
                    L"Couldn't clear. List: " << List::Name << L". Error: " << StringHelper::ToWide(error.what()));
        throw std::runtime_error(std::string("the exclusions could not be cleared: ") + error.what());
    }
    RaiseCleared();
}

// A slot that throws must not undo a change already stored, nor reach a caller that only asked for the change.
template <class List>
void ExcludeListImpl<List>::RaiseAdded(const std::vector<Entry>& entries) {
    // An exception ends the round: slots connected after the one that threw are not called for
    // this change.
    try {
        // The signals take different entry types, so the branch must be chosen at compile time;
        // the other one would not compile for this list.
        if constexpr (std::is_same_v<List, ExtensionList>)
            signals_->extensionsAdded(entries);
        else
            signals_->pathsAdded(entries);
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

template <class List>
void ExcludeListImpl<List>::RaiseDeleted(const std::vector<Entry>& entries) {
    try {
        if constexpr (std::is_same_v<List, ExtensionList>)
            signals_->extensionsDeleted(entries);
        else
            signals_->pathsDeleted(entries);
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

template <class List>
void ExcludeListImpl<List>::RaiseCleared() {
    try {
        if constexpr (std::is_same_v<List, ExtensionList>)
            signals_->extensionsCleared();
        else
            signals_->pathsCleared();
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

// The member bodies live in this source file, so both lists are instantiated here for the header's
// `extern template` declarations to link against.
template class ExcludeListImpl<ExtensionList>;
template class ExcludeListImpl<PathList>;

// Returns false and leaves `device` and `inode` untouched for an unknown id, an entry without an
// identity or a database failure.
bool ExcludePathsImpl::RecordedIdentity(std::uint64_t id, std::uint64_t& device, std::uint64_t& inode) {
    try {
        std::lock_guard<std::mutex> lock(Store()->mutex);
        std::int64_t storedDevice = 0, storedInode = 0;
        sqlitepp::statement statement(Store()->session);
        statement << "select device, inode from exclude_paths where id=:id", sqlitepp::into(storedDevice),
            sqlitepp::into(storedInode), sqlitepp::use(id);
        // Inode 0 is the column's default, so it marks an entry whose path named nothing when
        // added, or one stored before the column existed.
        if (!statement.exec() || storedInode == 0) return false;
        device = static_cast<std::uint64_t>(storedDevice);
        inode = static_cast<std::uint64_t>(storedInode);
        return true;
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
        return false;
    }
}

}  // namespace Detail
}  // namespace CorvaneIgnoreList
