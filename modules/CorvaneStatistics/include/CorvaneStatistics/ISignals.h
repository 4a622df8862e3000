#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneStatistics/IMessage.h"
#include "DllHelper/DllObject.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneStatistics {

// The statistics module's one event. MessageCreated fires on the tracking worker, before the report is built from
// the message; its handlers fill the message.
class CORVANE_VISIBLE ISignals : public DllHelper::IDllObject {
  public:
    virtual boost::signals2::connection MessageCreated(
        const boost::function<void(boost::intrusive_ptr<IMessage>)>& handler) = 0;
};

}  // namespace CorvaneStatistics
