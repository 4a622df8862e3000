#pragma once

#include "CorvaneCommon/DefinitionsLocationType.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneDefinitionsUpdater/ComponentType.h"
#include "CorvaneDefinitionsUpdater/IProgress.h"
#include "CorvaneDefinitionsUpdater/Mode.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDefinitionsUpdater {

// The updater's signals, all fired on its worker thread except Busy, which fires on the thread of the refused
// Start. The kernel reloads or creates the engines from them, so the worker waits while their handlers run. A
// run ends with exactly one of Done, Stopped and Failed.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    typedef boost::function<void(ComponentType::Enum, CorvaneCommon::DefinitionsLocationType::Enum)> ComponentHandler;

    // A component's new definitions are in place; the location is the folder now current.
    virtual boost::signals2::connection ComponentUpdated(const ComponentHandler& handler) = 0;
    // A component got nothing new; the location is its current folder.
    virtual boost::signals2::connection NoUpdate(const ComponentHandler& handler) = 0;
    // The update run has finished successfully.
    virtual boost::signals2::connection Done(const boost::function<void()>& handler) = 0;

    // A run began.
    virtual boost::signals2::connection Started(const boost::function<void(Mode::Enum mode)>& handler) = 0;
    // A Start was refused because a run is under way.
    virtual boost::signals2::connection Busy(const boost::function<void()>& handler) = 0;
    // The run ended because it was stopped.
    virtual boost::signals2::connection Stopped(const boost::function<void()>& handler) = 0;
    // The download advanced; the director's progress object, never empty.
    virtual boost::signals2::connection Downloading(
        const boost::function<void(const boost::intrusive_ptr<IProgress>& progress)>& handler) = 0;
    // Downloaded definitions are being applied.
    virtual boost::signals2::connection Applying(const boost::function<void()>& handler) = 0;
    // The run ended with an error.
    virtual boost::signals2::connection Failed(const boost::function<void()>& handler) = 0;
};

}  // namespace CorvaneDefinitionsUpdater
