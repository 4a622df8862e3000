#pragma once

#include "CorvaneAntiRootkitEngine/IOptions.h"
#include "CorvaneAntiRootkitEngine/ISignals.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneAntiRootkitEngine {

// One rootkit scan context. It holds the library only weakly: once the director is gone every operation throws
// "Couldn't create dll shared ptr from weak ptr".
class CORVANE_VISIBLE IScanner : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<IOptions> Options() = 0;
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    // Sends the options and paths, runs the scan to its end on the calling thread while raising progress, then
    // raises one signal per hidden file and per hidden process. Throws when the options are incomplete or the
    // library refuses them or the start.
    virtual void Run() = 0;
    // Act on a running scan from any thread; Run returns once a stopped scan has ended and been listed.
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
};

}  // namespace CorvaneAntiRootkitEngine
