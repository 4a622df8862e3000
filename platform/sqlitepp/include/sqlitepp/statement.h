#pragma once

#include "sqlitepp/binders.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace sqlitepp {

class session;

// One statement on a session:
//
//     sqlitepp::statement st(session);
//     st << "select a from t where id=:id", sqlitepp::into(a), sqlitepp::use(id);
//     while (st.exec()) ...;
//
// Placeholders are bound by position in the order the use() binders are given, whatever their names: every
// ":name" outside literals, quoted identifiers and comments counts as one placeholder of its own, so a name
// written twice takes two values. '?' counts likewise. A different number of use() binders than placeholders
// is an error.
//
// exec() prepares the text on first use, steps once and answers whether a row came back (the into()
// variables then hold it); the next exec() gives the next row. After the last row it answers false and the
// following exec() runs the statement again from the start with the same values.
//
// Threads: one statement belongs to one thread at a time; statements of several threads may share a session.
class statement {
  public:
    explicit statement(session& owner);
    ~statement();
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;

    // Gives the statement a new text: finalizes the prepared one and drops the binders of the old text.
    statement& operator<<(const std::string& text);
    statement& operator,(into_binder binder);
    // A value given while a run is under way restarts the run at the next exec().
    statement& operator,(use_binder binder);
    // Drops the values given so far and keeps the prepared statement, so that one statement run again and again
    // with other values is prepared once: `st.clear_values(), sqlitepp::use(next);`. A run under way ends.
    statement& clear_values();

    bool exec();
    // The next exec() starts the statement from its beginning. Ending a run early also releases the
    // database locks that an unfinished read holds.
    void reset();
    // Releases the prepared statement; the next exec() prepares the same text again.
    void finalize() noexcept;

    // The number of columns a row of the statement has (prepares it when needed).
    int column_count();
    // Rows inserted, updated or deleted by the statement's last completed run (0 for any other statement),
    // unaffected by what other threads run on the session meanwhile.
    std::int64_t changes() const noexcept { return changes_; }

  private:
    void prepare();
    void bind();
    void read_row();

    session& session_;
    std::string text_;
    std::vector<into_binder> intos_;
    std::vector<use_binder> uses_;
    sqlite3_stmt* handle_ = nullptr;
    bool bound_ = false;
    bool running_ = false;
    bool run_changed_rows_ = false;
    std::int64_t changes_ = 0;
};

}  // namespace sqlitepp
