#include "sqlitepp/session.h"

#include "connection.h"
#include "sqlitepp/exception.h"

#include "FileSystemHelper/Descriptor.h"
#include "StringHelper/StringHelper.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sqlitepp {

static_assert(open_flags::read_only == SQLITE_OPEN_READONLY);
static_assert(open_flags::read_write == SQLITE_OPEN_READWRITE);
static_assert(open_flags::create == SQLITE_OPEN_CREATE);
static_assert(open_flags::uri == SQLITE_OPEN_URI);
static_assert(open_flags::memory == SQLITE_OPEN_MEMORY);
static_assert(open_flags::no_mutex == SQLITE_OPEN_NOMUTEX);
static_assert(open_flags::full_mutex == SQLITE_OPEN_FULLMUTEX);
static_assert(open_flags::shared_cache == SQLITE_OPEN_SHAREDCACHE);
static_assert(open_flags::private_cache == SQLITE_OPEN_PRIVATECACHE);
static_assert(open_flags::no_follow == SQLITE_OPEN_NOFOLLOW);

session::session() noexcept : handle_(nullptr) {}

session::session(const std::string& path, int flags) : handle_(nullptr) { open(path, flags); }

session::session(const std::wstring& path, int flags) : handle_(nullptr) { open(path, flags); }

session::~session() { close(); }

void session::open(const std::string& path, int flags) {
    close();
    sqlite3* connection = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &connection, flags, nullptr);
    if (result != SQLITE_OK) {
        // SQLite hands back a connection that holds the message even when opening failed.
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> failed(connection, &sqlite3_close_v2);
        detail::throw_error(connection, result);
    }
    sqlite3_extended_result_codes(connection, 1);
    sqlite3_busy_timeout(connection, default_busy_timeout_milliseconds);
    handle_ = connection;
}

namespace {

constexpr mode_t PrivateMode = 0600;

[[noreturn]] void throw_private(const std::string& path, const char* what, int error) {
    throw exception(SQLITE_CANTOPEN, "couldn't keep " + path + " private: " + what + ": " + std::strerror(error));
}

// Takes group and other permissions from an existing file; a missing one is left missing.
void mend_private(const std::string& path) {
    const FileSystemHelper::Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT) return;
        throw_private(path, "open", errno);
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) throw_private(path, "fstat", errno);
    if (!S_ISREG(status.st_mode)) throw_private(path, "not a regular file", EINVAL);
    if ((status.st_mode & 077) != 0 && ::fchmod(file.Get(), status.st_mode & 07700) != 0)
        throw_private(path, "fchmod", errno);
}

// What a store's file holds past its end: the blocks it has beyond those its size needs.
std::uint64_t held_past_end(const struct stat& status) {
    const std::uint64_t allocated = static_cast<std::uint64_t>(status.st_blocks) * 512;
    const std::uint64_t size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    return allocated > size ? allocated - size : 0;
}

// Allocates up to `bytes` past the end of the store's file (made, private, when it is a journal not there yet) in
// steps, so that a file system with less room left gives what it has; the room held past its end after it.
std::uint64_t hold_past_end(const std::string& file, std::uint64_t bytes, bool make) {
    const FileSystemHelper::Descriptor held(
        ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (make ? O_CREAT : 0), PrivateMode));
    struct stat status {};
    if (held.Get() < 0 || ::fstat(held.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
    constexpr std::uint64_t Step = 64 * 1024;
    const off_t end = status.st_size;
    for (std::uint64_t room = Step; room <= bytes; room += Step)
        if (::fallocate(held.Get(), FALLOC_FL_KEEP_SIZE, end, static_cast<off_t>(room)) != 0) break;
    return ::fstat(held.Get(), &status) == 0 ? held_past_end(status) : 0;
}

}  // namespace

std::uint64_t session::hold_room(std::uint64_t bytes) {
    if (!handle_) detail::throw_not_open();
    const char* name = sqlite3_db_filename(handle_, "main");
    if (!name || !*name) return 0;
    const std::string path = name;
    // The first column of a pragma's answer, as text; empty when it gives none.
    const auto read = [this](const char* pragma) {
        detail::connection_lock lock(handle_);
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v2(handle_, pragma, -1, &prepared, nullptr) != SQLITE_OK) return std::string();
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(prepared, &sqlite3_finalize);
        const unsigned char* text = sqlite3_step(prepared) == SQLITE_ROW ? sqlite3_column_text(prepared, 0) : nullptr;
        return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    };
    const std::string mode = read("pragma journal_mode");
    try {
        if (mode == "wal") {
            // Every write goes to the log first, and what a checkpoint cannot copy for want of room stays there: the
            // log holds the store's room, both halves. The database file holds none, since each checkpoint cuts it
            // to its pages, and what it held would go to the file system's free space, to whoever takes it first.
            return hold_past_end(path + "-wal", 2 * bytes, true);
        }
        if (mode == "delete" || mode == "persist") {
            // A rollback journal written anew for each transaction would need free blocks each time; kept, it
            // writes over its own. It holds what a transaction's original pages take, a quarter.
            if (mode == "delete") exec("pragma journal_mode = persist");
            return hold_past_end(path, bytes, false) + hold_past_end(path + "-journal", bytes / 4, true);
        }
    } catch (const exception&) {
        // A journal whose mode cannot be set holds no room: the store writes as before.
    }
    return 0;
}

void session::open_private(const std::string& path, int flags) {
    close();
    if (path != ":memory:" && (flags & open_flags::memory) == 0) {
        bool made = false;
        if (flags & open_flags::create) {
            const FileSystemHelper::Descriptor file(
                ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, PrivateMode));
            if (file.Get() >= 0) {
                // The umask may have taken more; the mode is exactly the owner's read and write.
                if (::fchmod(file.Get(), PrivateMode) != 0) throw_private(path, "fchmod", errno);
                made = true;
            } else if (errno != EEXIST) {
                throw_private(path, "create", errno);
            }
        }
        if (!made) mend_private(path);
        for (const char* suffix : {"-wal", "-shm", "-journal"}) mend_private(path + suffix);
    }
    open(path, flags | open_flags::no_follow);
}

void session::open(const std::wstring& path, int flags) { open(StringHelper::ToNarrow(path), flags); }

void session::close() noexcept {
    if (!handle_) return;
    sqlite3_close_v2(handle_);
    handle_ = nullptr;
}

void session::busy_timeout(int milliseconds) {
    if (!handle_) detail::throw_not_open();
    sqlite3_busy_timeout(handle_, milliseconds);
}

void session::exec(const std::string& text) {
    if (!handle_) detail::throw_not_open();
    detail::connection_lock lock(handle_);
    const char* position = text.c_str();
    const char* const end = position + text.size();
    while (position < end) {
        sqlite3_stmt* prepared = nullptr;
        const char* tail = nullptr;
        int result = sqlite3_prepare_v2(handle_, position, static_cast<int>(end - position), &prepared, &tail);
        if (result != SQLITE_OK) detail::throw_error(handle_, result);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(prepared, &sqlite3_finalize);
        if (tail == position) break;
        position = tail;
        if (!prepared) continue;  // only blanks or a comment
        if (sqlite3_bind_parameter_count(prepared) != 0)
            throw exception(SQLITE_RANGE, "statement text with placeholders needs its values bound by a statement");
        do {
            result = sqlite3_step(prepared);
        } while (result == SQLITE_ROW);
        if (result != SQLITE_DONE) detail::throw_error(handle_, result);
    }
}

std::int64_t session::changes() const {
    if (!handle_) detail::throw_not_open();
    return sqlite3_changes64(handle_);
}

std::int64_t session::last_insert_rowid() const {
    if (!handle_) detail::throw_not_open();
    return sqlite3_last_insert_rowid(handle_);
}

}  // namespace sqlitepp
