#pragma once

#include "CorvaneCommon/DefinitionsLocationType.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneDefinitionsUpdater/ComponentType.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDefinitionsUpdater {

// The updater's signals, all fired on its worker thread. The kernel reloads or creates the engines from them,
// so the worker waits while their handlers run.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    typedef boost::function<void(ComponentType::Enum, CorvaneCommon::DefinitionsLocationType::Enum)> ComponentHandler;

    // A component's new definitions are in place; the location is the folder now current.
    virtual boost::signals2::connection ComponentUpdated(const ComponentHandler& handler) = 0;
    // A component got nothing new; the location is its current folder.
    virtual boost::signals2::connection NoUpdate(const ComponentHandler& handler) = 0;
    // The update run has finished.
    virtual boost::signals2::connection Done(const boost::function<void()>& handler) = 0;
};

}  // namespace CorvaneDefinitionsUpdater
