#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneDefinitionsUpdater/IProgress.h"
#include "CorvaneDefinitionsUpdater/ISignals.h"
#include "CorvaneDefinitionsUpdater/Mode.h"
#include "CorvaneDefinitionsUpdater/State.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneDefinitionsUpdater {

// The definitions updater.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    // Starts an update on the worker and returns at once; refused while one runs (logged, and Busy is raised).
    virtual void Start(Mode::Enum mode) = 0;
    // Stop asks the worker to end and returns at once; Join waits until it has ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;

    // What the updater is doing: Checking when no run is under way.
    virtual CorvaneDefinitionsUpdater::State::Enum State() = 0;
    // The director's one progress object.
    virtual boost::intrusive_ptr<IProgress> Progress() = 0;
};

}  // namespace CorvaneDefinitionsUpdater
