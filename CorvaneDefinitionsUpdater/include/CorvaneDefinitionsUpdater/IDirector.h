#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneDefinitionsUpdater/ISignals.h"
#include "CorvaneDefinitionsUpdater/Mode.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneDefinitionsUpdater {

// The definitions updater.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    // Starts an update on the worker and returns at once; refused (and logged) while one runs.
    virtual void Start(Mode::Enum mode) = 0;
    // Stop asks the worker to end and returns at once; Join waits until it has ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
};

}  // namespace CorvaneDefinitionsUpdater
