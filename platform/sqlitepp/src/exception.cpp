#include "sqlitepp/exception.h"

#include "connection.h"

namespace sqlitepp {

exception::exception(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
exception::~exception() noexcept = default;

namespace detail {

std::string error_message(sqlite3* connection, int result) {
    // Some calls (a bind refused as misuse) report a code without setting the connection's message, which then
    // still describes an older failure.
    if (connection && (sqlite3_extended_errcode(connection) & 0xff) == (result & 0xff))
        return sqlite3_errmsg(connection);
    return sqlite3_errstr(result);
}

void throw_error(sqlite3* connection, int result) { throw exception(result, error_message(connection, result)); }

void throw_not_open() { throw exception(SQLITE_MISUSE, "the database session is not open"); }

}  // namespace detail
}  // namespace sqlitepp
