#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvanePromo/IPromo.h"
#include "CorvanePromo/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <string>

namespace CorvanePromo {

// The promotion offers of the maker: asks the promotion service on request, keeps the current promotion,
// remembers which promotions were shown and dismissed, and asks its listeners every four hours to check again.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    // Starts a check on a thread of its own and returns at once; dropped while a check runs.
    virtual void CheckForPromo(std::int32_t product, const std::string& language) = 0;
    virtual boost::intrusive_ptr<IPromo> CurrentPromo() = 0;
    virtual void SetCurrentPromoDismissed() = 0;
    virtual bool GetCurrentPromoDismissed() = 0;
    virtual void SetCurrentPromoShowed() = 0;
    virtual bool GetCurrentPromoShowed() = 0;
    // Stop ends the re-check thread and a web-service call in progress and returns at once; Join waits until
    // both have ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
};

}  // namespace CorvanePromo
