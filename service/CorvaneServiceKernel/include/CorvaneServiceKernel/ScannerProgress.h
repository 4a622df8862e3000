#pragma once

#include "CorvaneCommon/ScanMode.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneServiceKernel/ScannerHistoryReport.h"
#include "SF/Archive.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// One progress report of a running scan or cleaning, built afresh from the scanner module's progress object at
// every progress signal.
struct ScannerProgress {
    CorvaneCommon::ScanMode::Enum ScanMode = CorvaneCommon::ScanMode::Manual;
    CorvaneCommon::ScanType::Enum ScanType = CorvaneCommon::ScanType::Quick;
    // The object being scanned or cleaned when the report was made.
    std::wstring ObjectPath;
    // Seconds since the scan (or cleaning) started.
    std::uint64_t Elapsed = 0;
    // Percent, 0 to 100; never lowered within one run.
    double Position = 0;
    // The scanner module's estimate for the run, in seconds.
    std::uint64_t Estimated = 0;
    // The files the run has finished with, whatever came of each, and the threats it has recorded so far. A
    // cleaning counts the objects it has done in FilesScanned, and no threats.
    std::uint64_t FilesScanned = 0;
    std::uint64_t ThreatsFound = 0;
    // The paths the scan was asked for and does not scan, with why (the scan history's reason names), from the
    // first report on: the program that started it tells them at the start. After the fields older programs read.
    std::vector<ScannerHistoryPathNotScanned> PathsNotScanned;
    // The objects a cleaning has to deal with in all, those done among them; 0 for a scan. After the fields older
    // programs read.
    std::uint64_t ObjectsToClean = 0;
    // Whether the user of the program it is sent to may pause, resume or stop the run: the user who started it or an
    // administrator, as the service's rows for those calls say. A page offers them only then; the service still
    // decides. After the fields older programs read; a record made in the program (a page's empty progress at a
    // start) offers them, as before.
    bool MayControl = true;
    // Who started the run (a user's id; ScannerHistoryReport::ServiceStarter for the service's own), the same to
    // every program, so that a page following another user's run says whose it is. After the fields older programs
    // read; a record made in the program, or sent by a service that does not send it, leaves UnknownStarter, which a
    // page takes for its user's own run.
    std::uint32_t StartedBy = ScannerHistoryReport::UnknownStarter;
};

inline void serialize(SF::Archive& ar, ScannerProgress& progress) {
    // clang-format off
    ar & progress.ScanMode & progress.ScanType & progress.ObjectPath & progress.Elapsed & progress.Position &
        progress.Estimated & progress.FilesScanned & progress.ThreatsFound & progress.PathsNotScanned &
        progress.ObjectsToClean & progress.MayControl & progress.StartedBy;
    // clang-format on
}

}  // namespace CorvaneServiceKernel
