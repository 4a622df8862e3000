#include "sqlitepp/exception.h"

#include "connection.h"

#include <cerrno>

namespace sqlitepp {

exception::exception(int code, const std::string& message, int system_error)
    : std::runtime_error(message), code_(code), system_error_(system_error) {}
exception::~exception() noexcept = default;

bool exception::disk_full() const noexcept {
    return (code_ & 0xff) == SQLITE_FULL || system_error_ == ENOSPC || system_error_ == EDQUOT;
}

namespace detail {

std::string error_message(sqlite3* connection, int result) {
    // Some calls (a bind refused as misuse) report a code without setting the connection's message, which then
    // still describes an older failure.
    if (connection && (sqlite3_extended_errcode(connection) & 0xff) == (result & 0xff))
        return sqlite3_errmsg(connection);
    return sqlite3_errstr(result);
}

int system_error(sqlite3* connection) { return connection ? sqlite3_system_errno(connection) : 0; }

void throw_error(sqlite3* connection, int result) {
    throw exception(result, error_message(connection, result), system_error(connection));
}

void throw_not_open() { throw exception(SQLITE_MISUSE, "the database session is not open"); }

}  // namespace detail
}  // namespace sqlitepp
