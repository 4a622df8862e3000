#pragma once

#include <sqlite3.h>

#include <string>

namespace sqlitepp::detail {

// Holds the connection's own mutex from a call until its error message has been read: in serialized mode
// another thread's call could otherwise replace the message in between. A connection opened without a mutex
// has none, and then this does nothing.
class connection_lock {
  public:
    explicit connection_lock(sqlite3* connection) : mutex_(sqlite3_db_mutex(connection)) {
        sqlite3_mutex_enter(mutex_);
    }
    ~connection_lock() { sqlite3_mutex_leave(mutex_); }
    connection_lock(const connection_lock&) = delete;
    connection_lock& operator=(const connection_lock&) = delete;

  private:
    sqlite3_mutex* mutex_;
};

// The message of the failure `result` of the last call on the connection: the connection's own when it belongs
// to that failure. Call it under connection_lock.
std::string error_message(sqlite3* connection, int result);

// The errno of the connection's last failed file operation (0 without a connection). Call it under
// connection_lock, with the failure still the connection's last.
int system_error(sqlite3* connection);

// Throws the failure `result` of the last call on the connection, with the connection's message when it
// belongs to that failure. Call it under connection_lock.
[[noreturn]] void throw_error(sqlite3* connection, int result);

// The failure of a call on a session that is not open.
[[noreturn]] void throw_not_open();

}  // namespace sqlitepp::detail
