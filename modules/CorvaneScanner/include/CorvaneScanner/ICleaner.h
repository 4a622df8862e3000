#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneScanner/Caller.h"
#include "CorvaneScanner/ICleanerSignals.h"
#include "CorvaneScanner/State.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace CorvaneScanner {

// The clean-up of a finished scan's detections. Every operation but Join returns at once; what a run does arrives
// through CleanerSignals. One clean runs at a time: a Start while one runs is dropped.
class CORVANE_VISIBLE ICleaner : public DllHelper::IDllObject {
  public:
    // Asks a running clean-up to end and returns at once.
    virtual void Stop() = 0;
    // Waits for the clean-up thread; returns at once when none runs.
    virtual void Join() = 0;

    // The same signals object on every call.
    virtual boost::intrusive_ptr<ICleanerSignals> CleanerSignals() = 0;
    // Cleans the report's detections as their recorded actions say; processId (the asking program's) goes with
    // every engine call of the run.
    virtual void Start(std::uint64_t reportId, std::uint32_t processId) = 0;
    // Start for a user (owner: its user id), whose clean it becomes; false when a clean was under way (the
    // request is dropped).
    virtual bool StartFor(std::uint64_t reportId, std::uint32_t processId, std::uint32_t owner) {
        static_cast<void>(owner);
        Start(reportId, processId);
        return true;
    }
    // Who started the running (or else the last) clean; ServiceOwner before the first.
    virtual std::uint32_t Owner() { return ServiceOwner; }
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Whether a clean may touch mail stores; kept for every later run until changed.
    virtual void ConfirmEmailClean(bool confirmed) = 0;
    // Start for a user who is no administrator: as StartFor with the caller's uid; each detection's file is opened
    // with the caller's access, and a file is deleted, or moved to the quarantine, only where the caller could
    // remove it (see the cleaner's design notes).
    virtual bool StartAsCaller(std::uint64_t reportId, std::uint32_t processId, const Caller& caller) {
        return StartFor(reportId, processId, caller.uid);
    }
};

typedef boost::intrusive_ptr<ICleaner> ICleanerPtr;

}  // namespace CorvaneScanner
