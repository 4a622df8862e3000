#include "sqlitepp/session.h"

#include "connection.h"
#include "sqlitepp/exception.h"

#include "StringHelper/StringHelper.h"

#include <memory>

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
