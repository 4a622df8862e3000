#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneNetworkProtection/Action.h"
#include "CorvaneNetworkProtection/INetwork.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneNetworkProtection {

// A zone of an adapter's profile: an address and the verdict the profile gives it. Made by the profile's
// NewZone; it belongs to the profile once handed to the profile's Zones setter.
class CORVANE_VISIBLE IZone : public DllHelper::IDllObject {
  public:
    // The zone's own address object: writing its address changes the zone.
    virtual boost::intrusive_ptr<INetwork> Network() = 0;
    virtual CorvaneNetworkProtection::Action::Enum Action() = 0;
    virtual void Action(CorvaneNetworkProtection::Action::Enum action) = 0;
};

}  // namespace CorvaneNetworkProtection
