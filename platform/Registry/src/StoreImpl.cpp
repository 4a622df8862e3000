/*
 * Keeps keys and values in two SQLite tables, found by case-folded names, behind one mutex and one
 * connection. Open checks the file on disk before SQLite gets it, then makes the tables and marks
 * the store open. The key and value operations run through WithKey, which normalises the key,
 * takes the lock, refuses a closed store and turns database exceptions into EIO. An operation's
 * own answer, such as ENOENT, passes through unchanged.
 */
#include "StoreImpl.h"

#include "FileSystemHelper/Descriptor.h"
#include "FileSystemHelper/Folder.h"
#include "sqlitepp/sqlitepp.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Registry::Detail {

namespace {

// The folded path is the primary key, so two spellings of a key cannot make two rows.
const char* const CreateKeys = "create table if not exists registry_keys(folded text primary key, path text not null)";
// The key column holds the folded key path. The table keeps SQLite's implicit rowid, by which
// ListValues orders the names.
const char* const CreateValues =
    "create table if not exists registry_values(key text not null, folded text not null, name text not null, type "
    "integer not null, data blob not null, primary key(key, folded))";

// Stored rows and look-ups must fold alike: a change here would leave rows already written out of
// reach. "Services" becomes "services", while a letter such as "É" stays as it is.
std::wstring Fold(const std::wstring& text) {
    std::wstring folded = text;
    for (wchar_t& c : folded)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return folded;
}

// Creates the file when missing, or checks the one that is there: a regular file of the owner's that no one else
// may write. Reading is narrowed to the owner as well.
int PrepareFile(const boost::filesystem::path& file, uid_t owner, struct stat& status) {
    // O_EXCL fails with EEXIST on a link too, even one that points nowhere, so nothing is created
    // through it.
    FileSystemHelper::Descriptor descriptor(
        ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
    // Something is there already: O_NOFOLLOW turns a link into ELOOP, and O_NONBLOCK keeps the
    // open of a special file from waiting before its type is checked.
    if (descriptor.Get() < 0 && errno == EEXIST)
        descriptor =
            FileSystemHelper::Descriptor(::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (descriptor.Get() < 0) return errno;
    if (::fstat(descriptor.Get(), &status) != 0) return errno;
    if (!S_ISREG(status.st_mode)) return EINVAL;
    if (status.st_uid != owner || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return EPERM;
    // Readable by others is tolerated and repaired: 0644 becomes 0600. The change goes through the
    // descriptor, so it reaches the very file that was checked.
    if ((status.st_mode & 077) != 0 && ::fchmod(descriptor.Get(), 0600) != 0) return errno;
    return 0;
}

}  // namespace

// The operation runs with the lock held, and the mutex is not recursive: it may call KeyExists,
// but a public method of this store would block on itself.
template <typename Operation>
int StoreImpl::WithKey(const std::wstring& key, Operation operation) {
    // The key is judged before the store's state, so a key without names gives EINVAL even on a
    // closed store.
    const auto normal = Normalise(key);
    if (!normal) return EINVAL;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return EBADF;
    try {
        return operation(*normal);
    } catch (const sqlitepp::exception&) {
        return EIO;
    }
}

int StoreImpl::Open(const boost::filesystem::path& file, bool perUser) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The old session goes first, so a failed Open leaves the store closed rather than on its
    // former file.
    session_.close();
    open_ = false;
    if (file.empty()) return ENOENT;
    if (!perUser && ::geteuid() != 0) return EACCES;
    if (FileSystemHelper::Folder::Create(file.parent_path(), perUser ? 0700 : 0755).Get() < 0) return errno;
    struct stat status {};
    if (const int error = PrepareFile(file, perUser ? ::geteuid() : 0, status)) return error;
    try {
        session_.open(file.string(), sqlitepp::open_flags::default_flags | sqlitepp::open_flags::no_follow);
        // The file checked is the file opened: a swap between the two would go unseen otherwise.
        struct stat opened {};
        // lstat looks at the name itself, so a link put there in the meantime shows its own inode
        // and does not match.
        if (::lstat(file.c_str(), &opened) != 0 || opened.st_dev != status.st_dev || opened.st_ino != status.st_ino) {
            session_.close();
            return EAGAIN;
        }
        // SQLite takes the empty file just created as a new database. A file with other content
        // fails here at the latest and ends as EIO.
        session_.exec(CreateKeys);
        session_.exec(CreateValues);
    } catch (const sqlitepp::exception&) {
        session_.close();
        return EIO;
    }
    open_ = true;
    return 0;
}

// Traced for "\A\\B": the empty pieces at 0 and 3 are skipped, "A" and "B" are kept, and the path
// is "A\B".
std::optional<StoreImpl::KeyPath> StoreImpl::Normalise(const std::wstring& key) {
    KeyPath normal;
    std::size_t begin = 0;
    while (begin <= key.size()) {
        // Without a further separator, find gives npos and min cuts it to the key's length, so the
        // last name ends there.
        const std::size_t end = std::min(key.find(L'\\', begin), key.size());
        if (end > begin) {
            if (!normal.path.empty()) normal.path += L'\\';
            normal.path.append(key, begin, end - begin);
        }
        begin = end + 1;
    }
    if (normal.path.empty()) return std::nullopt;
    normal.folded = Fold(normal.path);
    return normal;
}

bool StoreImpl::KeyExists(const std::wstring& folded) {
    std::int64_t found = 0;
    sqlitepp::statement select(session_);
    select << "select 1 from registry_keys where folded = :folded", sqlitepp::into(found), sqlitepp::use(folded);
    return select.exec();
}

int StoreImpl::CreateKey(const std::wstring& key) {
    return WithKey(key, [&](const KeyPath& normal) {
        // One transaction for the whole chain: a failure midway leaves no part of the path behind.
        sqlitepp::transaction transaction(session_);
        // Every key above it too, each under its own spelling of the first time it was made.
        for (std::size_t end = 0; end != std::wstring::npos;) {
            // For "A\B\C" this inserts "A", "A\B" and then the whole path, when find gives npos.
            // Starting at end + 1 skips no separator, as a normalised path never begins with one.
            end = normal.path.find(L'\\', end + 1);
            const std::wstring path = normal.path.substr(0, end);
            sqlitepp::statement insert(session_);
            insert << "insert or ignore into registry_keys(folded, path) values(:folded, :path)",
                sqlitepp::use(Fold(path)), sqlitepp::use(path);
            insert.exec();
        }
        transaction.commit();
        return 0;
    });
}

int StoreImpl::OpenKey(const std::wstring& key) {
    return WithKey(key, [&](const KeyPath& normal) { return KeyExists(normal.folded) ? 0 : ENOENT; });
}

int StoreImpl::SetValue(const std::wstring& key, const std::wstring& name, const Value& value) {
    return WithKey(key, [&](const KeyPath& normal) {
        // The key's check and the write share a transaction. A missing key returns before the
        // commit.
        sqlitepp::transaction transaction(session_);
        if (!KeyExists(normal.folded)) return ENOENT;
        // The name keeps the spelling and the place of its first writing.
        sqlitepp::statement upsert(session_);
        // On a conflict the row is updated in place, so its rowid, and with it the place in
        // ListValues, stays.
        upsert << "insert into registry_values(key, folded, name, type, data) values(:key, :folded, :name, :type, "
                  ":data) on conflict(key, folded) do update set type = excluded.type, data = excluded.data",
            sqlitepp::use(normal.folded), sqlitepp::use(Fold(name)), sqlitepp::use(name),
            sqlitepp::use(static_cast<std::int64_t>(value.type)),
            sqlitepp::use(sqlitepp::blob(value.data.begin(), value.data.end()));
        upsert.exec();
        transaction.commit();
        return 0;
    });
}

int StoreImpl::GetValue(const std::wstring& key, const std::wstring& name, Value& value) {
    return WithKey(key, [&](const KeyPath& normal) {
        std::int64_t type = 0;
        sqlitepp::blob data;
        sqlitepp::statement select(session_);
        select << "select type, data from registry_values where key = :key and folded = :folded", sqlitepp::into(type),
            sqlitepp::into(data), sqlitepp::use(normal.folded), sqlitepp::use(Fold(name));
        // No separate key check is needed, since values are written under existing keys alone. The
        // caller's value is untouched on this path.
        if (!select.exec()) return ENOENT;
        value.type = static_cast<ValueType>(type);
        value.data.assign(data.begin(), data.end());
        return 0;
    });
}

int StoreImpl::ListValues(const std::wstring& key, std::vector<std::wstring>& names) {
    return WithKey(key, [&](const KeyPath& normal) {
        if (!KeyExists(normal.folded)) return ENOENT;
        std::wstring name;
        sqlitepp::statement select(session_);
        // Names are added behind whatever the caller's vector already holds.
        select << "select name from registry_values where key = :key order by rowid", sqlitepp::into(name),
            sqlitepp::use(normal.folded);
        while (select.exec()) names.push_back(name);
        return 0;
    });
}

int StoreImpl::DeleteValue(const std::wstring& key, const std::wstring& name) {
    return WithKey(key, [&](const KeyPath& normal) {
        sqlitepp::statement remove(session_);
        remove << "delete from registry_values where key = :key and folded = :folded", sqlitepp::use(normal.folded),
            sqlitepp::use(Fold(name));
        remove.exec();
        // The count of deleted rows tells a missing value from a removed one without a look-up
        // first.
        if (remove.changes() == 0) return ENOENT;
        return 0;
    });
}

}  // namespace Platform::Registry::Detail
