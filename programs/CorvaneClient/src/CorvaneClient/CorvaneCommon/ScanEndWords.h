#pragma once

#include "CorvaneServiceKernel/ScannerHistoryReport.h"

#include <cstdint>
#include <string>

namespace CorvaneCommon {

// How the programs tell a scan that did not run to its end, the same words wherever it is told (the desktop's
// scan pages, the tray's balloon). `end` is the scan history's number (ScannerHistoryReport::EndKind: 0 it ran to
// its end, 1 stopped, 2 ended early, 3 stopped for an administrator's or the scheduled scan). Translated.
struct ScanEndWords {
    // "Scan stopped", "Scan stopped for another scan", "Scan ended early", "Scan failed" (a scan that ended early
    // with the reason it failed, `failure`); empty for a scan that ran to its end.
    static std::wstring Title(std::int32_t end, const std::wstring& failure = std::wstring());
    // What such a scan covered ("The scan was stopped before its end: 12 files were scanned; the rest was not
    // scanned."), a failed scan with why ("The scan failed: <failure>. 12 files ..."), a quick scan its own time
    // bound ended (`timeBound`) as such; empty for a scan that ran to its end.
    static std::wstring Coverage(std::int32_t end, std::uint64_t filesScanned,
                                 const std::wstring& failure = std::wstring(), bool timeBound = false);
    // Why a scan failed, said by itself: "The scan failed: <failure>." (the scan that failed before it had a
    // report).
    static std::wstring Failure(const std::wstring& failure);
    // Why a path the scan was asked for was not scanned, from the history's reason name ("Excluded", "Missing",
    // "NotReadable", "NotAFile"): of a folder, that nothing in it was scanned; of anything else (a file, or what this
    // program cannot look at), that it was not scanned.
    static std::wstring NotScanned(const std::wstring& reason, const std::wstring& path);
    // One line of a scan's paths not scanned: the path as `shownPath` writes it and why; or, for a line that stands
    // for many files (ScannerHistoryPathNotScanned), how many and why.
    static std::wstring NotScannedLine(const CorvaneServiceKernel::ScannerHistoryPathNotScanned& line,
                                       const std::wstring& shownPath);
    // Whose run a page shows, when it is another user's (`startedBy` the starter's id, as the service sends it):
    // "This scan was started by another user: nobody" (a clean with `clean`), the account's name where this machine knows it. Empty
    // for the program user's own run, the service's own (the schedule's, which its caption names) and a starter the
    // service did not send.
    static std::wstring StartedBy(std::uint32_t startedBy, bool clean = false);
};

}  // namespace CorvaneCommon
