#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"
#include "CorvaneAntiPhishing/IDirector.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneParentalControl/IDirector.h"
#include "CorvaneWebProtection/IMalwareScanner.h"
#include "CorvaneWebProtection/IOptions.h"
#include "CorvaneWebProtection/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneWebProtection {

// Web protection: the HTTP proxy runs from creation to destruction and every message it intercepts is checked.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    virtual boost::intrusive_ptr<IOptions> Options() = 0;
    // Starts the periodic malware-URL list update and returns at once; nothing without a list.
    virtual void StartMalwareUrlsUpdater() = 0;

    // The collaborators it works with. A setter stores a director only while none is stored: a module created late
    // (after a definitions update) is handed over once and never replaced.
    virtual boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> AntiMalwareEngine() = 0;
    virtual void AntiMalwareEngine(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& director) = 0;
    virtual boost::intrusive_ptr<CorvaneAntiPhishing::IDirector> AntiPhishing() = 0;
    virtual void AntiPhishing(const boost::intrusive_ptr<CorvaneAntiPhishing::IDirector>& director) = 0;
    virtual boost::intrusive_ptr<CorvaneParentalControl::IDirector> ParentalControl() = 0;
    virtual void ParentalControl(const boost::intrusive_ptr<CorvaneParentalControl::IDirector>& director) = 0;

    // The scanner pool; empty when it could not be made.
    virtual boost::intrusive_ptr<IMalwareScanner> MalwareScanner() = 0;
    virtual bool MalwareUrlsInitialized() = 0;

    virtual void ResetWebProtection() = 0;
    virtual void ResetAdultContentDetection() = 0;
};

typedef boost::intrusive_ptr<IDirector> IDirectorPtr;

}  // namespace CorvaneWebProtection
