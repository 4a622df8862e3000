#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneFeedback {

// The feedback module's events, all fired on the send worker: Started when a run begins, then exactly one of
// Done (the service accepted the form), Failed (it did not) or Stoped (the run was stopped).
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    virtual boost::signals2::connection Started(const boost::function<void()>& handler) = 0;
    virtual boost::signals2::connection Stoped(const boost::function<void()>& handler) = 0;
    virtual boost::signals2::connection Failed(const boost::function<void()>& handler) = 0;
    virtual boost::signals2::connection Done(const boost::function<void()>& handler) = 0;
};

}  // namespace CorvaneFeedback
