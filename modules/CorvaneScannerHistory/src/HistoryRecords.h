#pragma once

namespace sqlitepp {
class session;
}

namespace CorvaneScannerHistory {
namespace Detail {

// What the history's store holds and promises about its records, as the store's opening makes sure (BringUpToDate):
// every table, column and index the history reads; a report's and a detection's id is never given twice (the reports'
// and the detections' keys give each id once, an earlier file moved forward in place and its next report id put past
// every id its rows still name), and a report goes whole or not at all: its stopped mark, its paths not scanned and its
// detections go with its row in the one statement that deletes it (a trigger of the reports' table), so a deletion the
// store refuses leaves the report as it was, and one it takes leaves nothing behind for the next report to carry. The
// rows an earlier version's cut-short deletion left without their report go at the opening.
//
// Threads: runs at the opening, before the session is shared (moving a file forward is a transaction of the session).
class HistoryRecords {
  public:
    // Throws at the first step the store refuses (a full disk, say): the steps made before stay made, the one that
    // failed leaves the file as it was, and the history must then keep the store closed (no session on a store
    // only partly brought up to date) until an opening brings it up to date, each step made again or found made.
    static void BringUpToDate(sqlitepp::session& session);
};

}  // namespace Detail
}  // namespace CorvaneScannerHistory
