#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneStatistics/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneStatistics {

// The daily active-use report: once per UTC day the tracking worker tells the maker's tracking service that this
// installation is in use.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    // Starts the tracking worker and returns at once; a second Start while it runs does nothing more.
    virtual void Start() = 0;
    // Stop ends the worker's wait and a web-service call in progress and returns at once; Join waits until the
    // worker has ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
};

}  // namespace CorvaneStatistics
