#pragma once

#include "CorvaneCommon/ScanMode.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneScanner/Caller.h"
#include "CorvaneScanner/IOptions.h"
#include "CorvaneScanner/IScannerSignals.h"
#include "CorvaneScanner/State.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace CorvaneScanner {

// What became of a start that takes its turn (IScanner::StartInTurn).
struct StartOutcome {
    enum Enum : std::int32_t {
        // The run started (it has its report).
        Started = 0,
        // Another's run holds the scanner: the start waits its turn and the run starts by itself when it comes.
        Waits = 1,
        // The user's own run holds the scanner; nothing waits.
        Busy = 2,
    };
};

// The on-demand scan. Every operation but Join returns at once, on any thread; what a run does arrives through
// ScannerSignals. One scan runs at a time: a Start while one runs only raises ScannerBusy.
class CORVANE_VISIBLE IScanner : public DllHelper::IDllObject {
  public:
    // Asks the scan that holds the scanner to end (resuming a paused one so that it can) and returns at once. The run
    // saves its partial report and ends with ScanStopped. A run paused for another user's turn is not reached.
    virtual void Stop() = 0;
    // Waits for the scan thread; returns at once when none runs.
    virtual void Join() = 0;

    // The same signals object on every call.
    virtual boost::intrusive_ptr<IScannerSignals> ScannerSignals() = 0;
    // The option set of that scan type. Throws ExceptionHelper::Exception "Unknown scan type. Scan Type: " for a
    // type outside the four.
    virtual boost::intrusive_ptr<IOptions> Options(CorvaneCommon::ScanType::Enum scanType) = 0;
    // Starts a run of that type; processId (the asking program's) goes with every engine call of the run. The run
    // is the service's own (ServiceOwner), as the scheduler's are.
    virtual void Start(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                       std::uint32_t processId) = 0;
    // Start for a user (owner: its user id), whose run and report it becomes. False when a run was under way
    // (ScannerBusy was raised and nothing started).
    virtual bool StartFor(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                          std::uint32_t processId, std::uint32_t owner) {
        static_cast<void>(owner);
        Start(scanMode, scanType, processId);
        return true;
    }
    // Who started the running (or else the last) run; ServiceOwner before the first.
    virtual std::uint32_t Owner() { return ServiceOwner; }
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Ends a running scan like Stop, but the run ends with ScanReseted and its report is not saved.
    virtual void Reset() = 0;
    // Start for a user who is no administrator: as StartFor with the caller's uid, and every file and folder the
    // run opens is opened with the caller's access. What the caller could not open for reading is not scanned, is
    // named nowhere and only counted (IReport::NotReadableByCaller); the passes that look at the machine as a
    // whole (system, boot sectors, rootkits) are left out.
    virtual bool StartAsCaller(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                               std::uint32_t processId, const Caller& caller) {
        return StartFor(scanMode, scanType, processId, caller.uid);
    }
    // Start for a user who is no administrator: as StartFor, but the run gives way to the machine's own scans (an
    // administrator's, the scheduler's): TakeOver stops it. A start that gives way while a TakeOver is under way
    // answers as a busy scanner does.
    virtual bool StartGivingWay(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                                std::uint32_t processId, std::uint32_t owner) {
        return StartFor(scanMode, scanType, processId, owner);
    }
    // Whether the run under way (running or paused) gives way: one StartGivingWay or StartAsCaller started.
    virtual bool GivesWay() { return false; }
    // Start for the service (ServiceOwner, the scheduler's runs) or an administrator, taking the scanner from a run
    // that gives way: that run is stopped (its report ends GaveWay, its programs hear ScanStopped) and this one
    // starts once it has ended. False, as for StartFor, when a run that does not give way is under way, or the one
    // that does has not ended within half a minute.
    virtual bool TakeOver(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                          std::uint32_t processId, std::uint32_t owner) {
        return StartFor(scanMode, scanType, processId, owner);
    }
    // The option set of that scan type as user `user` keeps it: the custom and context-menu lists and the custom
    // switches are each user's own (a run started for a user reads that user's), the quick and full sets are the
    // machine's. The service's own runs (ServiceOwner) and Options read root's (user 0). Throws as Options does.
    virtual boost::intrusive_ptr<IOptions> OptionsOf(CorvaneCommon::ScanType::Enum scanType, std::uint32_t user) {
        static_cast<void>(user);
        return Options(scanType);
    }
    // Start for a user who is no administrator, taking its turn: with `caller` as StartAsCaller (the caller's uid is
    // the owner), else as StartGivingWay. It starts now when the scanner is free and no other user waits. While
    // another's run holds the scanner (another user's, an administrator's, the service's) it waits its turn in a
    // queue of one place per user (asking again replaces the user's waiting request in its place) and starts by
    // itself when its turn comes: when the scanner frees, or when a user's run that holds it has had its turn of
    // half a minute, which then stands paused, kept whole (ScanPaused), behind the others and goes on where it stood
    // when its turn comes again (ScanResumed), until every run has ended. The user's own run holding the scanner, or
    // standing paused for another's turn, answers Busy.
    virtual StartOutcome::Enum StartInTurn(CorvaneCommon::ScanMode::Enum scanMode,
                                           CorvaneCommon::ScanType::Enum scanType, std::uint32_t processId,
                                           std::uint32_t owner, const Caller* caller) {
        const bool started = caller ? StartAsCaller(scanMode, scanType, processId, *caller)
                                    : StartGivingWay(scanMode, scanType, processId, owner);
        return started ? StartOutcome::Started : StartOutcome::Busy;
    }
    // The bytes of the paths that every user who may not use the data folder's reserve keeps in their own lists of that
    // type (custom, context menu) together, for the users' total of the table of what each user may make the
    // service keep.
    virtual std::uint64_t UsersScanPathBytes(CorvaneCommon::ScanType::Enum scanType) {
        static_cast<void>(scanType);
        return 0;
    }
    // How many users' scans wait before the user's (0: it is the next), or -1 when none of the user's waits.
    virtual std::int32_t TurnOf(std::uint32_t owner) {
        static_cast<void>(owner);
        return -1;
    }
};

typedef boost::intrusive_ptr<IScanner> IScannerPtr;

}  // namespace CorvaneScanner
