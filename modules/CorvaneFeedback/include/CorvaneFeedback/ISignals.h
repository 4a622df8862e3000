#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>

namespace CorvaneFeedback {

// The feedback module's events, all fired on the send worker: Started when a run begins, then exactly one of
// Done (the service accepted the form), Failed (it did not) or Stoped (the run was stopped). Each carries the user
// whose form the run sends (IFeedback::Sender), whose programs alone hear of it.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    typedef boost::function<void(std::uint32_t)> ForSender;

    virtual boost::signals2::connection Started(const ForSender& handler) = 0;
    virtual boost::signals2::connection Stoped(const ForSender& handler) = 0;
    virtual boost::signals2::connection Failed(const ForSender& handler) = 0;
    virtual boost::signals2::connection Done(const ForSender& handler) = 0;
};

}  // namespace CorvaneFeedback
