#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"
#include "CorvaneAntiPhishing/IDirector.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneParentalControl/IDirector.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneWebProtection {

// Web protection.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // The collaborators it works with. A setter stores a director only while none is stored: an engine
    // created late (after a definitions update) is handed over once and never replaced.
    virtual boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> AntiMalwareEngine() = 0;
    virtual void AntiMalwareEngine(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& director) = 0;
    virtual boost::intrusive_ptr<CorvaneAntiPhishing::IDirector> AntiPhishing() = 0;
    virtual void AntiPhishing(const boost::intrusive_ptr<CorvaneAntiPhishing::IDirector>& director) = 0;
    virtual boost::intrusive_ptr<CorvaneParentalControl::IDirector> ParentalControl() = 0;

    virtual void ResetWebProtection() = 0;
    virtual void ResetAdultContentDetection() = 0;
    // Starts the periodic malware-URL list update and returns at once.
    virtual void StartMalwareUrlsUpdater() = 0;
};

}  // namespace CorvaneWebProtection
