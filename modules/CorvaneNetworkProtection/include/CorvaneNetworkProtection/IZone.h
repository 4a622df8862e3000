#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneNetworkProtection/Action.h"
#include "CorvaneNetworkProtection/INetwork.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneNetworkProtection {

// A zone of an adapter's profile: the verdict for one network.
class CORVANE_VISIBLE IZone : public DllHelper::IDllObject {
  public:
    // The zone's own network, never null; changed in place.
    virtual boost::intrusive_ptr<INetwork> Network() = 0;
    virtual CorvaneNetworkProtection::Action::Enum Action() = 0;
    virtual void Action(CorvaneNetworkProtection::Action::Enum action) = 0;
};

}  // namespace CorvaneNetworkProtection
