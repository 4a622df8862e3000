#pragma once

namespace sqlitepp {

class session;

// Begins a transaction and rolls it back on destruction unless it was committed, so an exception leaves
// nothing half written. The session's statements of every thread take part while it lasts.
class transaction {
  public:
    enum class mode { deferred, immediate, exclusive };

    explicit transaction(session& owner, mode kind = mode::deferred);
    ~transaction();
    transaction(const transaction&) = delete;
    transaction& operator=(const transaction&) = delete;

    // A commit that fails (a busy database) leaves the transaction open, to be tried again or rolled back.
    void commit();
    void rollback();

  private:
    session& session_;
    bool active_;
};

}  // namespace sqlitepp
