#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sqlitepp {
class session;
}

namespace CorvaneCommon {

// What the service's stores whose record ids a program holds (a report, a detection, a history record, a safe
// sender, a scan path) promise about those ids: one given once is never given again, and no row outlives its
// record. A program that holds an id of a deleted record must never reach another user's record through it, nor a
// new record carry rows that an earlier one left behind.

// A column of another table that names records of a table by their id: the rows that go with a record.
struct RecordRows {
    std::string table;
    std::string column;
};

// Makes SQLite give the integer key `id` of `table` once only, whatever is deleted (the key's AUTOINCREMENT). A table
// made without it is made anew in place, with every row, every column as it is now, its indexes and its triggers,
// and the next id is put past the highest that the table or any of `rows` still names, so that the ids of rows an
// earlier deletion left behind do not come back either. Nothing when the table is missing or gives its ids once
// already. One transaction, so that a failure leaves the store as it was; as it takes in every statement the
// session runs meanwhile, it belongs to the store's opening, before the session is shared. The table and column
// names are the caller's constants. Throws sqlitepp::exception, or std::runtime_error for a table whose key is not
// an integer `id`. True when the table was moved forward.
bool GiveIdsOnce(sqlitepp::session& session, const std::string& table, const std::vector<RecordRows>& rows = {});

// Deletes the rows of each of `rows` whose id names no record of `table` (what a deletion cut short or a write to a
// record being deleted left), and answers how many. A table that is missing holds none.
std::uint64_t RemoveRowsWithoutRecord(sqlitepp::session& session, const std::string& table,
                                      const std::vector<RecordRows>& rows);

}  // namespace CorvaneCommon
