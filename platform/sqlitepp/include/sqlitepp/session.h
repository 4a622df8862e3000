#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace sqlitepp {

// The flags of session::open. The values are SQLite's own, so any other flag SQLite knows may be or-ed in.
namespace open_flags {
constexpr int read_only = 0x00000001;
constexpr int read_write = 0x00000002;
constexpr int create = 0x00000004;
constexpr int uri = 0x00000040;
constexpr int memory = 0x00000080;
constexpr int no_mutex = 0x00008000;
constexpr int full_mutex = 0x00010000;
constexpr int shared_cache = 0x00020000;
constexpr int private_cache = 0x00040000;
constexpr int no_follow = 0x01000000;
// Full mutex: the modules share one session between threads and rely on SQLite serializing every call.
constexpr int default_flags = read_write | create | full_mutex;
}  // namespace open_flags

// One connection to one database file (or ":memory:").
//
// Threads: with open_flags::full_mutex (the default) statements of several threads may run on one session at
// once; SQLite serializes each call, and the layer holds the connection's mutex from a call to the reading of
// its error message, so every thread gets its own error. open() and close() must not race with any other use,
// and a transaction covers the statements of every thread that runs on the session meanwhile.
//
// Every statement of a session must be destroyed before the session is.
class session {
  public:
    // Waiting this long for another connection's lock is far less than a remote call's time-out and far more
    // than any write of the suite takes.
    static constexpr int default_busy_timeout_milliseconds = 5000;

    session() noexcept;
    explicit session(const std::string& path, int flags = open_flags::default_flags);
    explicit session(const std::wstring& path, int flags = open_flags::default_flags);
    ~session();
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    // path is UTF-8 (or any bytes: a Linux file name); the wide form is converted to it. Opening an open
    // session closes it first. A failure leaves the session closed. The file is read only when the first
    // statement runs, so a file that is no database fails there, not here.
    void open(const std::string& path, int flags = open_flags::default_flags);
    void open(const std::wstring& path, int flags = open_flags::default_flags);
    // As open, for a database that holds what only the service may read (paths, addresses, other users' data).
    // A missing file is made for the process's user alone (O_CREAT | O_EXCL | O_NOFOLLOW, then fchmod 0600)
    // before SQLite opens it, so its -wal, -shm and -journal files, which SQLite makes with the database's mode,
    // are private too. An existing file and those beside it lose every group and other permission (mended at each
    // open, so a store made with a wider mode before is private after the next start). Links are never followed,
    // and a file that is not a regular file is refused. Throws sqlitepp::exception (SQLITE_CANTOPEN) when the
    // file cannot be made or mended; only an opening of the files itself is done, never a change of their content.
    void open_private(const std::string& path, int flags = open_flags::default_flags);

    // Statements still prepared on the session keep the connection alive until they are finalized.
    void close() noexcept;
    bool is_open() const noexcept { return handle_ != nullptr; }

    void busy_timeout(int milliseconds);

    // Runs statement text that takes no values (table creation and the like); several statements separated by
    // ';' run in order. Text with placeholders is refused: its values would silently be NULL.
    void exec(const std::string& text);

    // Holds room for the store's next writes in its own files, so that they take no block of the file system's free
    // space: allocated (fallocate with FALLOC_FL_KEEP_SIZE, which changes no file's size) past the end of its journal
    // and its database: for a store in wal mode twice `bytes` past the end of the write-ahead log, every write's first
    // stop (a checkpoint that finds no room for the database leaves the writes in the log), none past the database
    // file's, which each checkpoint cuts to its pages; for a rollback
    // journal, `bytes` past the end of the database and a quarter of it past the end of the journal, which is then kept
    // between transactions (journal_mode persist: its header zeroed, not the file deleted). A write into that room
    // needs no free block: on a file system others filled, the store writes on until its room is spent. A second call
    // tops the room up. Allocates what the file system gives (nothing on a full one, or where
    // it offers no fallocate), and answers the room the files hold past their ends after it; throws only for a
    // closed session. Only for a store of the process's own (its journal is made like the database, private).
    std::uint64_t hold_room(std::uint64_t bytes);

    // Rows changed by the connection's most recent insert, update or delete, whichever thread ran it. Prefer
    // statement::changes().
    std::int64_t changes() const;
    // The rowid of the connection's most recent insert, whichever thread ran it: where threads share the
    // session, read a new row's id with "insert ... returning id" instead.
    std::int64_t last_insert_rowid() const;

    sqlite3* handle() const noexcept { return handle_; }

  private:
    sqlite3* handle_;
};

}  // namespace sqlitepp
