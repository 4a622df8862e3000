#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneNetworkProtection/IZone.h"
#include "CorvaneNetworkProtection/Stealth.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneNetworkProtection {

// An adapter's firewall profile. Changing it changes this object only; the director's Profile setter applies
// it.
class CORVANE_VISIBLE IProfile : public DllHelper::IDllObject {
  public:
    // Replaces every zone of the profile, keeping the given order.
    virtual void Zones(const std::vector<boost::intrusive_ptr<IZone>>& zones) = 0;
    virtual void Stealth(CorvaneNetworkProtection::Stealth::Enum stealth) = 0;

    // The operations the kernel called first keep their places; the others follow them.
    // The adapter the profile belongs to; fixed when the profile is made.
    virtual std::string AdapterName() = 0;
    // The firewall library's profile flag bits, carried as they are.
    virtual std::uint32_t Flags() = 0;
    virtual void Flags(std::uint32_t flags) = 0;
    virtual CorvaneNetworkProtection::Stealth::Enum Stealth() = 0;
    // A new zone with an empty address and the action Allow; it is not in the profile until passed to Zones.
    virtual boost::intrusive_ptr<IZone> NewZone() = 0;
    // The zones in the order the profile keeps them.
    virtual std::vector<boost::intrusive_ptr<IZone>> Zones() = 0;
};

}  // namespace CorvaneNetworkProtection
