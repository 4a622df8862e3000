#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneScanner/IProgress.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/slot.hpp>

#include <cstdint>

namespace CorvaneScanner {

// The cleaner's events, connected and raised as the scanner's are (see IScannerSignals). A run that raised
// CleanStarted ends with exactly one of CleanStopped, CleanDone and CleanFailed; a run that raised
// EmailCleanConfirmation raises nothing else.
class CORVANE_VISIBLE ICleanerSignals : public DllHelper::IDllObject {
  public:
    typedef boost::signals2::slot<void()> EventSlot;
    typedef boost::signals2::slot<void(boost::intrusive_ptr<IProgress>)> ProgressSlot;
    typedef boost::signals2::slot<void(std::uint64_t)> ReportSlot;
    // The user who started the run (ICleaner::Owner of that run).
    typedef boost::signals2::slot<void(std::uint32_t)> OwnerSlot;

    virtual boost::signals2::connection CleanStarted(const EventSlot& slot) = 0;
    virtual boost::signals2::connection CleanProgressChanged(const ProgressSlot& slot) = 0;
    virtual boost::signals2::connection CleanPaused(const EventSlot& slot) = 0;
    virtual boost::signals2::connection CleanResumed(const EventSlot& slot) = 0;
    virtual boost::signals2::connection CleanStopped(const ReportSlot& slot) = 0;
    virtual boost::signals2::connection CleanDone(const ReportSlot& slot) = 0;
    virtual boost::signals2::connection CleanFailed(const EventSlot& slot) = 0;
    // A clean would lose e-mail messages and the user who started it has not agreed yet: the question is that user's,
    // whom it carries.
    virtual boost::signals2::connection EmailCleanConfirmation(const OwnerSlot& slot) = 0;
};

typedef boost::intrusive_ptr<ICleanerSignals> ICleanerSignalsPtr;

}  // namespace CorvaneScanner
