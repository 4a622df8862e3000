#pragma once

namespace sqlitepp {
class session;
}

namespace CorvaneScannerHistory {
namespace Detail {

// What the history promises about its records, as the store's opening makes sure: a report's and a detection's id
// is never given twice (the reports' and the detections' keys give each id once, an earlier file moved forward in
// place and its next report id put past every id its rows still name), and a report goes whole or not at all: its
// stopped mark, its paths not scanned and its detections go with its row in the one statement that deletes it (a
// trigger of the reports' table), so a deletion the store refuses leaves the report as it was, and one it takes
// leaves nothing behind for the next report to carry. The rows an earlier version's cut-short deletion left without
// their report go at the opening.
//
// Threads: runs at the opening, before the session is shared (moving a file forward is a transaction of the session).
class HistoryRecords {
  public:
    // Each step that fails is logged and leaves the file as it was; the history then works as it did.
    static void KeepWhole(sqlitepp::session& session);
};

}  // namespace Detail
}  // namespace CorvaneScannerHistory
