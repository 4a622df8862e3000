#pragma once

#include "CorvaneCommon/ScanMode.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneScanner/IProgress.h"
#include "CorvaneScanner/ScanPath.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/slot.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneScanner {

// The scanner's events. Each operation connects a slot and returns its connection. Slots run synchronously on
// the thread that raises the event (the caller's thread for ScannerBusy and the option and path events, the scan
// thread, a worker or the progress thread otherwise), in the order they were connected; the raising thread waits
// for them, so a slot must not block. The director's own slots come first, so its state is current when any
// later slot runs.
class CORVANE_VISIBLE IScannerSignals : public DllHelper::IDllObject {
  public:
    typedef boost::signals2::slot<void(CorvaneCommon::ScanType::Enum)> ScanTypeSlot;
    typedef boost::signals2::slot<void()> EventSlot;
    typedef boost::signals2::slot<void(CorvaneCommon::ScanMode::Enum, CorvaneCommon::ScanType::Enum)> StartedSlot;
    typedef boost::signals2::slot<void(boost::intrusive_ptr<IProgress>)> ProgressSlot;
    typedef boost::signals2::slot<void(std::uint64_t)> ReportSlot;
    // A failed run's report id (0 when it failed before its report was stored) and why it could not go on, in the
    // words its user is told.
    typedef boost::signals2::slot<void(std::uint64_t, const std::wstring&)> FailedSlot;
    typedef boost::signals2::slot<void(CorvaneCommon::ScanType::Enum, const std::vector<ScanPath>&)> PathsAddedSlot;
    typedef boost::signals2::slot<void(CorvaneCommon::ScanType::Enum, const std::vector<std::uint64_t>&)>
        PathsDeletedSlot;

    // A custom option changed (the argument is the scan type, always Custom).
    virtual boost::signals2::connection ConfigurationChanged(const ScanTypeSlot& slot) = 0;
    // A start was refused because a scan runs.
    virtual boost::signals2::connection ScannerBusy(const EventSlot& slot) = 0;
    virtual boost::signals2::connection ScanStarted(const StartedSlot& slot) = 0;
    virtual boost::signals2::connection ScanProgressChanged(const ProgressSlot& slot) = 0;
    virtual boost::signals2::connection ScanPaused(const EventSlot& slot) = 0;
    virtual boost::signals2::connection ScanResumed(const EventSlot& slot) = 0;
    // The end of a run, with its report id: exactly one of ScanStopped, ScanDone, ScanFailed and ScanReseted ends
    // every run that raised ScanStarted. A user's run paused for another user's turn raises ScanPaused, and
    // ScanResumed (ScanPaused when its user had paused it) once it holds the scanner again: another run's signals,
    // from its ScanStarted to its end, may come between.
    virtual boost::signals2::connection ScanStopped(const ReportSlot& slot) = 0;
    virtual boost::signals2::connection ScanDone(const ReportSlot& slot) = 0;
    virtual boost::signals2::connection ScanFailed(const FailedSlot& slot) = 0;
    virtual boost::signals2::connection ScanReseted(const EventSlot& slot) = 0;
    virtual boost::signals2::connection ScanPathsAdded(const PathsAddedSlot& slot) = 0;
    virtual boost::signals2::connection ScanPathsDeleted(const PathsDeletedSlot& slot) = 0;
    virtual boost::signals2::connection ScanPathsCleared(const ScanTypeSlot& slot) = 0;
    // The first detection a scan records from a file it scanned; at most once per scan.
    virtual boost::signals2::connection ThreatDetected(const EventSlot& slot) = 0;

    // The events of the lists and options kept per user (custom and context-menu lists, custom options), with the
    // user whose list or options changed; those changes raise these alone, never the events above.
    typedef boost::signals2::slot<void(CorvaneCommon::ScanType::Enum, std::uint32_t)> UserScanTypeSlot;
    typedef boost::signals2::slot<void(CorvaneCommon::ScanType::Enum, std::uint32_t, const std::vector<ScanPath>&)>
        UserPathsAddedSlot;
    typedef boost::signals2::slot<void(CorvaneCommon::ScanType::Enum, std::uint32_t, const std::vector<std::uint64_t>&)>
        UserPathsDeletedSlot;
    virtual boost::signals2::connection UserConfigurationChanged(const UserScanTypeSlot&) { return {}; }
    virtual boost::signals2::connection UserScanPathsAdded(const UserPathsAddedSlot&) { return {}; }
    virtual boost::signals2::connection UserScanPathsDeleted(const UserPathsDeletedSlot&) { return {}; }
    virtual boost::signals2::connection UserScanPathsCleared(const UserScanTypeSlot&) { return {}; }
};

typedef boost::intrusive_ptr<IScannerSignals> IScannerSignalsPtr;

}  // namespace CorvaneScanner
