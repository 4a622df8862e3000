#include "sqlitepp/transaction.h"

#include "sqlitepp/session.h"

namespace sqlitepp {

namespace {
const char* begin_text(transaction::mode kind) {
    switch (kind) {
        case transaction::mode::immediate:
            return "begin immediate";
        case transaction::mode::exclusive:
            return "begin exclusive";
        case transaction::mode::deferred:
            break;
    }
    return "begin";
}
}  // namespace

transaction::transaction(session& owner, mode kind) : session_(owner), active_(false) {
    session_.exec(begin_text(kind));
    active_ = true;
}

transaction::~transaction() {
    if (!active_) return;
    try {
        session_.exec("rollback");
    } catch (...) {
        // SQLite has already rolled back by itself after some failures (a full disk, an interrupt); nothing is
        // left to undo then.
    }
}

void transaction::commit() {
    session_.exec("commit");
    active_ = false;
}

void transaction::rollback() {
    active_ = false;
    session_.exec("rollback");
}

}  // namespace sqlitepp
