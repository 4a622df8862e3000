#pragma once

#include "CorvaneServiceKernel/ScannerProgress.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

class IScanCleaningBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IScanCleaningBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectPauseClean(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectResumeClean(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectStopClean(const Slot& slot) = 0;
};

// Page "ScanCleaning": the running cleaning, live, with its pause, resume and stop buttons.
class IScanCleaning : public IScanCleaningBase {
  public:
    // The bar, the object (an empty one empties the text), the time run and the estimate; the record's scan mode
    // and type are not shown.
    virtual void SetProgress(CorvaneServiceKernel::ScannerProgress progress) = 0;
    // The button box's "state": "paused" or "normal"; the page decides which buttons each shows.
    virtual void ShowPaused() = 0;
    virtual void ShowNormal() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
