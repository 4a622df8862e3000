#pragma once

namespace sqlitepp {
class session;
}

namespace CorvaneRealTimeProtectionHistory {
namespace Detail {

// What the history promises about its records, as its opening makes sure: a record's id (all_detected_objects) and
// its details' id (ObjectId, in the table of its kind) are never given twice, an earlier file moved forward in place;
// and no row outlives its record: details no record points to, and a record whose details are gone, go at the
// opening. A deletion is one transaction already (DeleteRecords), so a failed one leaves every record whole.
//
// Threads: runs at the opening, before any operation (moving a file forward is a transaction of the session).
class HistoryRecords {
  public:
    // Throws at the first step the store refuses, which leaves the file as it was (the steps before stay made); the
    // history then keeps the store closed until an opening makes them all.
    static void KeepWhole(sqlitepp::session& session);
};

}  // namespace Detail
}  // namespace CorvaneRealTimeProtectionHistory
