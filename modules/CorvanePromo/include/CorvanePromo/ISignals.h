#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvanePromo/IPromo.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvanePromo {

// The promotion module's events. PromoAvailable and NoPromoAvailable fire on the check worker (NoPromoAvailable
// also on the caller of SetCurrentPromoDismissed), CheckForPromoByScheduler on the re-check thread; no lock of the
// module is held while handlers run.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    virtual boost::signals2::connection PromoAvailable(
        const boost::function<void(boost::intrusive_ptr<IPromo>)>& handler) = 0;
    virtual boost::signals2::connection NoPromoAvailable(const boost::function<void()>& handler) = 0;
    virtual boost::signals2::connection CheckForPromoByScheduler(const boost::function<void()>& handler) = 0;
};

}  // namespace CorvanePromo
